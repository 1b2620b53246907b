#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

using Bytes = std::vector<std::uint8_t>;

// A 24-bit Windows bitmap file of the given size, every pixel one colour.
Bytes MakeBitmap(int width, int height);

// A 32-bit DLL image whose export directory names the given functions.
Bytes MakeDll(const std::vector<std::string>& exportNames);

Bytes ToBytes(const std::string& text);

}  // namespace qm::test
