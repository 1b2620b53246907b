#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryApi.h"
#include "platform/TRegistry.h"

namespace qm::platform::test {

// Each test works below scratch keys of its own, "Software\QuillmarkTest\<random>" under
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE and "QuillmarkTest\<random>" under
// HKEY_CLASSES_ROOT, made empty and removed again, so a real registry is left as it was.
class RegistryContract : public ::testing::Test {
 protected:
  RegistryContract();
  void SetUp() override;
  void TearDown() override;

  // The scratch key's path from the root, and a path below it.
  const std::string& Scratch() const { return scratch_; }
  std::string Below(const std::string& relative) const { return scratch_ + "\\" + relative; }
  const std::string& ClassesScratch() const { return classesScratch_; }

  // Straight to the raw interface, past the object under test.
  void SetRaw(RootKey root, const std::string& path, const std::string& name, std::uint32_t type,
              const std::vector<std::uint8_t>& data);
  std::optional<RegValue> GetRaw(RootKey root, const std::string& path, const std::string& name);
  bool KeyPresent(RootKey root, const std::string& path);
  std::vector<std::string> RawKeyNames(RootKey root, const std::string& path);
  void DeleteTree(RootKey root, const std::string& path);

  std::unique_ptr<RegistryApi> api_;
  std::string scratch_;
  std::string classesScratch_;
};

}  // namespace qm::platform::test
