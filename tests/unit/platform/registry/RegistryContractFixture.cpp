#include "tests/unit/platform/registry/RegistryContractFixture.h"

#include <random>

#include "tests/unit/platform/registry/RegistryUnderTest.h"

namespace qm::platform::test {

namespace {

constexpr const char* kTestRoot = "Software\\QuillmarkTest";

std::string RandomName() {
  std::random_device device;
  std::mt19937 engine(device());
  std::uniform_int_distribution<int> digit(0, 15);
  std::string name = "run";
  for (int i = 0; i < 12; ++i) name += "0123456789abcdef"[digit(engine)];
  return name;
}

RegKeyPtr Open(RegistryApi& api, RootKey root, const std::string& path) {
  RegKeyPtr key;
  if (api.OpenKey(root, nullptr, path, KeyAccess::AllAccess, key) != kErrorSuccess) return nullptr;
  return key;
}

}  // namespace

// Made at construction, so that a derived fixture's members can hold on to it.
RegistryContract::RegistryContract() : api_(MakeRegistryUnderTest()) {}

void RegistryContract::SetUp() {
  std::string name = RandomName();
  scratch_ = std::string(kTestRoot) + "\\" + name;
  classesScratch_ = "QuillmarkTest\\" + name;
  for (RootKey root : {RootKey::CurrentUser, RootKey::LocalMachine}) {
    RegKeyPtr key;
    ASSERT_EQ(api_->CreateKey(root, nullptr, scratch_, KeyAccess::AllAccess, key), kErrorSuccess);
  }
}

void RegistryContract::TearDown() {
  for (RootKey root : {RootKey::CurrentUser, RootKey::LocalMachine}) {
    DeleteTree(root, scratch_);
    if (RawKeyNames(root, kTestRoot).empty()) DeleteTree(root, kTestRoot);
  }
  DeleteTree(RootKey::ClassesRoot, classesScratch_);
  if (RawKeyNames(RootKey::ClassesRoot, "QuillmarkTest").empty()) {
    DeleteTree(RootKey::ClassesRoot, "QuillmarkTest");
  }
  EXPECT_FALSE(KeyPresent(RootKey::CurrentUser, scratch_));
  EXPECT_FALSE(KeyPresent(RootKey::LocalMachine, scratch_));
}

void RegistryContract::SetRaw(RootKey root, const std::string& path, const std::string& name,
                              std::uint32_t type, const std::vector<std::uint8_t>& data) {
  RegKeyPtr key;
  ASSERT_EQ(api_->CreateKey(root, nullptr, path, KeyAccess::AllAccess, key), kErrorSuccess);
  ASSERT_EQ(api_->SetValue(*key, name, type, data), kErrorSuccess);
}

std::optional<RegValue> RegistryContract::GetRaw(RootKey root, const std::string& path,
                                                 const std::string& name) {
  RegKeyPtr key = Open(*api_, root, path);
  RegValue value;
  if (key == nullptr || api_->QueryValue(*key, name, value) != kErrorSuccess) return std::nullopt;
  return value;
}

bool RegistryContract::KeyPresent(RootKey root, const std::string& path) {
  RegKeyPtr key;
  return api_->OpenKey(root, nullptr, path, KeyAccess::Read, key) == kErrorSuccess;
}

std::vector<std::string> RegistryContract::RawKeyNames(RootKey root, const std::string& path) {
  std::vector<std::string> names;
  RegKeyPtr key = Open(*api_, root, path);
  if (key != nullptr) {
    EXPECT_EQ(api_->EnumKeys(*key, names), kErrorSuccess);
  }
  return names;
}

void RegistryContract::DeleteTree(RootKey root, const std::string& path) {
  for (const auto& name : RawKeyNames(root, path)) DeleteTree(root, path + "\\" + name);
  std::size_t slash = path.rfind('\\');
  RegKeyPtr parent = Open(*api_, root, slash == std::string::npos ? "" : path.substr(0, slash));
  if (parent != nullptr) api_->DeleteKey(*parent, path.substr(slash + 1));
}

}  // namespace qm::platform::test
