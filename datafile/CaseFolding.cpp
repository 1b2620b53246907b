#include "datafile/CaseFolding.h"

#include <array>

namespace qm::datafile {
namespace {

constexpr std::array<std::uint8_t, 256> BuildFoldTable() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 0x20);
  // The small accented letters a-grave .. thorn sit 0x20 above their capitals; 0xF7 is the
  // division sign, and sharp s (0xDF) and micro (0xB5) have no capital in this code page.
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) table[c] = static_cast<std::uint8_t>(c - 0x20);
  }
  table[0x9A] = 0x8A;  // s caron
  table[0x9C] = 0x8C;  // oe ligature
  table[0x9E] = 0x8E;  // z caron
  table[0xFF] = 0x9F;  // y diaeresis
  return table;
}

constexpr std::array<std::uint8_t, 256> kFoldTable = BuildFoldTable();

}  // namespace

std::uint8_t FoldCase(std::uint8_t c) { return kFoldTable[c]; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<std::uint8_t>(a[i])) != FoldCase(static_cast<std::uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace qm::datafile
