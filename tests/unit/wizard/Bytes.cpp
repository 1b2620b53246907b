#include "tests/unit/wizard/Bytes.h"

#include <algorithm>

namespace qm::wizard::test {
namespace {

void Put16(Bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& out, std::size_t at, std::uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

}  // namespace

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes MakeBitmap(int width, int height) {
  const std::uint32_t row = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4);
  const std::uint32_t imageSize = row * static_cast<std::uint32_t>(height);
  Bytes bmp(54 + imageSize, 0x80);
  std::fill(bmp.begin(), bmp.begin() + 54, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  Put32(bmp, 10, 54);
  Put32(bmp, 14, 40);
  Put32(bmp, 18, static_cast<std::uint32_t>(width));
  Put32(bmp, 22, static_cast<std::uint32_t>(height));
  Put16(bmp, 26, 1);
  Put16(bmp, 28, 24);
  Put32(bmp, 34, imageSize);
  return bmp;
}

Bytes MakeDll(const std::vector<std::string>& exportNames) {
  // Headers in the first 0x200 bytes; one section at RVA 0x1000, file offset 0x200, holding
  // the export directory, its three tables and the names.
  constexpr std::uint32_t kPe = 0x80;
  constexpr std::uint32_t kOptional = kPe + 24;
  constexpr std::uint32_t kSectionTable = kOptional + 224;
  constexpr std::uint32_t kRva = 0x1000;
  constexpr std::uint32_t kRaw = 0x200;

  const std::uint32_t count = static_cast<std::uint32_t>(exportNames.size());
  const std::uint32_t functions = 40;
  const std::uint32_t namePointers = functions + 4 * count;
  const std::uint32_t ordinals = namePointers + 4 * count;
  std::uint32_t strings = ordinals + 2 * count;
  Bytes section(strings, 0);
  const std::uint32_t dllName = strings;
  for (char c : std::string("client.dll")) section.push_back(static_cast<std::uint8_t>(c));
  section.push_back(0);
  std::vector<std::uint32_t> nameRvas;
  for (const std::string& name : exportNames) {
    nameRvas.push_back(kRva + static_cast<std::uint32_t>(section.size()));
    section.insert(section.end(), name.begin(), name.end());
    section.push_back(0);
  }
  Put32(section, 12, kRva + dllName);
  Put32(section, 16, 1);
  Put32(section, 20, count);
  Put32(section, 24, count);
  Put32(section, 28, kRva + functions);
  Put32(section, 32, kRva + namePointers);
  Put32(section, 36, kRva + ordinals);
  for (std::uint32_t i = 0; i < count; ++i) {
    Put32(section, functions + 4 * i, kRva);  // every function at the section's start
    Put32(section, namePointers + 4 * i, nameRvas[i]);
    Put16(section, ordinals + 2 * i, i);
  }
  const std::uint32_t sectionSize = static_cast<std::uint32_t>(section.size());
  const std::uint32_t rawSize = (sectionSize + 0x1FF) / 0x200 * 0x200;
  section.resize(rawSize, 0);

  Bytes image(kRaw, 0);
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, kPe);
  image[kPe] = 'P';
  image[kPe + 1] = 'E';
  Put16(image, kPe + 4, 0x014C);
  Put16(image, kPe + 6, 1);
  Put16(image, kPe + 20, 224);
  Put16(image, kPe + 22, 0x2102);  // executable, 32-bit, DLL
  Put16(image, kOptional, 0x010B);
  Put32(image, kOptional + 28, 0x10000000);
  Put32(image, kOptional + 32, 0x1000);
  Put32(image, kOptional + 36, 0x200);
  Put16(image, kOptional + 40, 4);
  Put32(image, kOptional + 56, kRva + (sectionSize + 0xFFF) / 0x1000 * 0x1000);
  Put32(image, kOptional + 60, kRaw);
  Put16(image, kOptional + 68, 2);
  Put32(image, kOptional + 92, 16);
  Put32(image, kOptional + 96, kRva);
  Put32(image, kOptional + 100, sectionSize);
  const std::string name = ".edata";
  std::copy(name.begin(), name.end(), image.begin() + kSectionTable);
  Put32(image, kSectionTable + 8, sectionSize);
  Put32(image, kSectionTable + 12, kRva);
  Put32(image, kSectionTable + 16, rawSize);
  Put32(image, kSectionTable + 20, kRaw);
  Put32(image, kSectionTable + 36, 0x40000040);
  image.insert(image.end(), section.begin(), section.end());
  return image;
}

}  // namespace qm::wizard::test
