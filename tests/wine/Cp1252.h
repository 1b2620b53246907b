#pragma once

// Windows-1252 <-> Unicode code points, for Wine's registry files (which store code points).

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::winetest {

std::uint32_t AnsiToCodePoint(unsigned char c);
// Code points without a Windows-1252 byte become '?', as the ANSI functions do.
char CodePointToAnsi(std::uint32_t codePoint);

std::string AnsiFromUtf16Le(std::string_view bytes);

}  // namespace qm::winetest
