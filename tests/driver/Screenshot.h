#pragma once

#include <windows.h>

#include <string>

#include "tests/driver/Image.h"

namespace qm::driver {

// The screen's pixels inside the rectangle (screen coordinates), clipped to the screen.
RgbImage CaptureScreen(RECT area);

// The whole screen.
RgbImage CaptureScreen();

// Writes the image as PNG when the path ends in ".png" (any case), else as BMP.
void SaveImage(const RgbImage& image, const std::string& path);

}  // namespace qm::driver
