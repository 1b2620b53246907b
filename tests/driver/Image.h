#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::driver {

// A picture in memory: rows top to bottom, three bytes per pixel in red, green, blue order.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// A PNG file (8-bit RGB, no interlace) holding the image.
std::vector<std::uint8_t> EncodePng(const RgbImage& image);

// A 24-bit bottom-up BMP file holding the image.
std::vector<std::uint8_t> EncodeBmp(const RgbImage& image);

}  // namespace qm::driver
