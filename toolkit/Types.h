#pragma once

#include <cstdint>
#include <string>

namespace qm::toolkit {

// A colour as 0x00BBGGRR, like COLORREF.
using Color = std::uint32_t;
constexpr Color Rgb(int r, int g, int b) {
  return static_cast<Color>(r & 0xFF) | (static_cast<Color>(g & 0xFF) << 8) |
         (static_cast<Color>(b & 0xFF) << 16);
}
constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kNavy = Rgb(0, 0, 128);
constexpr Color kPurple = Rgb(128, 0, 128);
constexpr Color kRed = Rgb(255, 0, 0);
constexpr Color kBlue = Rgb(0, 0, 255);
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kGray = Rgb(128, 128, 128);
// The system's window colour, resolved by the back end.
constexpr Color kWindowColor = 0xFF000005u;
constexpr Color kBtnFace = 0xFF00000Fu;

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// Character height in pixels at 96 dpi.
struct Font {
  std::string name = "MS Sans Serif";
  int height = 13;
  bool bold = false;
  Color color = kBlack;
  bool operator==(const Font&) const = default;
};

enum class Alignment { Left, Right, Center };
enum class Cursor { Default, HourGlass };

// What changed on a control, for the back end to mirror.
enum class Property {
  Bounds,
  Visible,
  Enabled,
  Caption,
  Text,
  Checked,
  Font,
  Color,
  Picture,
  Position,
  Default,
  Active,
  ActivePage,
  TabVisible,
  PageNumber,
  Lines,
  Content,
  // How the control is drawn (a check box's flat look).
  Style,
};

}  // namespace qm::toolkit
