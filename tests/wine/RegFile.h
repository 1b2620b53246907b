#pragma once

// One of Wine's registry files (system.reg, user.reg) as text: keys in file order with their
// values, parsed enough to read and edit values while keeping every other line as it was.
// Key paths and value names are ANSI and compared without regard to case; the file stores
// Unicode code points as escapes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/wine/RegValue.h"

namespace qm::winetest {

class RegFile {
 public:
  static RegFile Parse(std::string_view text);  // throws std::runtime_error on a malformed line
  std::string Serialize() const;

  bool KeyExists(std::string_view path) const;  // listed, or implied by a listed subkey
  std::optional<RegValue> ReadValue(std::string_view path, std::string_view name) const;
  std::vector<std::string> SubKeyNames(std::string_view path) const;
  std::vector<std::string> ValueNames(std::string_view path) const;

  void SetValue(std::string_view path, std::string_view name, const RegValue& value);
  void DeleteValue(std::string_view path, std::string_view name);
  void DeleteKey(std::string_view path);

 private:
  struct Value {
    std::string name;  // empty: the default value "@"
    std::string line;  // as in the file, continuation lines joined with their "\\\n"
  };
  struct Key {
    std::string path;
    std::string headerTail;          // what follows "]" on the key line (the modification time)
    std::vector<std::string> extra;  // "#time=" and other lines that are not values
    std::vector<Value> values;
  };

  const Key* FindKey(std::string_view path) const;
  Key& FindOrAddKey(std::string_view path);

  std::vector<std::string> preamble_;
  std::vector<Key> keys_;
};

// The text forms that Wine uses inside these files, exposed for tests.
std::string EscapeRegText(std::string_view ansi, std::string_view alsoEscaped);
std::string UnescapeRegText(std::string_view escaped);
RegValue DecodeRegData(std::string_view data);  // the text after "name="
std::string EncodeRegData(const RegValue& value);

}  // namespace qm::winetest
