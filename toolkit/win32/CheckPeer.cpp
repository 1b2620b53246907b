#include "toolkit/win32/CheckPeer.h"

#include <algorithm>

#include "toolkit/win32/Painting.h"
#include "toolkit/win32/Win32Backend.h"

namespace qm::toolkit::win32 {

namespace {

// The flat box: the system check box's size, a one-pixel frame, the caption beside it.
constexpr int kBoxSize = 13;
constexpr int kCaptionGap = 4;

// The tick: seven columns three pixels tall, their tops from the box's top; the system's own
// check mark has this shape.
constexpr int kTickLeft = 3;
constexpr int kTickHeight = 3;
constexpr int kTickTops[] = {5, 6, 7, 6, 5, 4, 3};

// No accelerator underline: the form has no mnemonic keys to honour one.
constexpr UINT kCaptionFormat = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP;

void PaintTick(HDC dc, int boxLeft, int boxTop, COLORREF color) {
  int x = boxLeft + kTickLeft;
  for (const int top : kTickTops) {
    FillSolid(dc, RECT{x, boxTop + top, x + 1, boxTop + top + kTickHeight}, color);
    ++x;
  }
}

void PaintFrame(HDC dc, const RECT& box, COLORREF color) {
  FillSolid(dc, RECT{box.left, box.top, box.right, box.top + 1}, color);
  FillSolid(dc, RECT{box.left, box.bottom - 1, box.right, box.bottom}, color);
  FillSolid(dc, RECT{box.left, box.top, box.left + 1, box.bottom}, color);
  FillSolid(dc, RECT{box.right - 1, box.top, box.right, box.bottom}, color);
}

}  // namespace

bool CheckPeer::Checked() const { return box_ != nullptr ? box_->Checked() : radio_->Checked(); }

DWORD CheckPeer::Style() const {
  if (radio_ != nullptr) return BS_RADIOBUTTON;
  return Flat() ? BS_OWNERDRAW : BS_CHECKBOX;
}

void CheckPeer::MirrorAll() {
  if (Flat()) {
    Repaint(false);
    return;
  }
  SendMessageA(Window(), BM_SETCHECK, Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckPeer::Mirror(Property property) {
  if (property == Property::Checked) MirrorAll();
  if (property == Property::Style) {
    const auto style = static_cast<DWORD>(GetWindowLongA(Window(), GWL_STYLE));
    SetWindowLongA(Window(), GWL_STYLE,
                   static_cast<LONG>((style & ~static_cast<DWORD>(BS_TYPEMASK)) | Style()));
    MirrorAll();
    Repaint(false);
  }
}

void CheckPeer::OnCommand(WORD code) {
  if (code == BN_CLICKED || code == BN_DOUBLECLICKED) Subject().UserClick();
}

HBRUSH CheckPeer::OnControlColor(HDC dc) {
  // WM_DRAWITEM paints every pixel of a flat box; the fill the button asks for first (before a
  // paint, on a text change) would only flicker.
  if (Flat()) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  return WindowPeer::OnControlColor(dc);
}

bool CheckPeer::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!Flat()) return false;
  const LRESULT check = Checked() ? BST_CHECKED : BST_UNCHECKED;
  switch (msg) {
    case BM_GETCHECK:
      result = check;
      return true;
    case BM_GETSTATE:
      // The button's own pushed and focus bits, with the model's check.
      result = (CallDefault(msg, wParam, lParam) & ~static_cast<LRESULT>(3)) | check;
      return true;
    case WM_ERASEBKGND:
      result = 1;
      return true;
    default:
      return false;
  }
}

bool CheckPeer::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (!Flat()) return false;
  PaintItemOffScreen(item, [&](HDC dc, const RECT& area) { PaintFlat(dc, area, item.itemState); });
  return true;
}

void CheckPeer::PaintFlat(HDC dc, const RECT& client, UINT itemState) {
  if (box_->Transparent()) {
    PaintUnder(dc);
  } else {
    FillSolid(dc, client, ResolveColor(box_->GetColor()));
  }
  const bool enabled = box_->Enabled();
  const bool pressed = (itemState & ODS_SELECTED) != 0;

  const int boxTop = std::max(0, static_cast<int>(client.bottom - kBoxSize) / 2);
  const RECT box{0, boxTop, kBoxSize, boxTop + kBoxSize};
  // Pressed and disabled boxes take the face colour, as the system's own do.
  FillSolid(dc, box, GetSysColor(enabled && !pressed ? COLOR_WINDOW : COLOR_BTNFACE));
  PaintFrame(dc, box, GetSysColor(enabled ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
  if (box_->Checked()) {
    PaintTick(dc, box.left, box.top,
              enabled ? ResolveColor(box_->TickColor()) : GetSysColor(COLOR_BTNSHADOW));
  }

  const std::string& caption = box_->Caption();
  Selection font(dc, Backend().FontFor(box_->GetFont()));
  RECT text{kBoxSize + kCaptionGap, 0, client.right, 0};
  DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
            kCaptionFormat | DT_CALCRECT);
  const int textHeight = text.bottom - text.top;
  text.top = std::max(0, static_cast<int>(client.bottom - textHeight) / 2);
  text.bottom = text.top + textHeight;
  text.right = std::min(text.right, client.right);
  DrawCaption(dc, caption, text, kCaptionFormat, ResolveColor(box_->GetFont().color), enabled);

  // Windows 2000 and later leave the focus rectangle out until the keyboard is used.
  if ((itemState & ODS_FOCUS) != 0 && (itemState & ODS_NOFOCUSRECT) == 0 && !caption.empty()) {
    // One pixel clear of the text all round, so that the dots never cross a descender.
    RECT focus{text.left - 1, text.top - 1, text.right + 1, text.bottom + 1};
    IntersectRect(&focus, &focus, &client);
    // The dotted pattern takes the text and background colours: black and white invert.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace qm::toolkit::win32
