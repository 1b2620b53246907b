#pragma once

#include "toolkit/StdControls.h"
#include "toolkit/win32/WindowPeer.h"

namespace qm::toolkit::win32 {

// BUTTON check box or radio button, never automatic: the object model owns the checked state.
//
// A flat check box is an owner-drawn BUTTON (BS_OWNERDRAW) that this peer paints and whose
// BM_GETCHECK it answers from the object model. Why owner-drawn: on Windows 2000, and on XP
// without comctl32 6, nothing else hands a button's painting over. Buttons get no NM_CUSTOMDRAW
// there, and a BS_CHECKBOX paints its sunken box straight into its window outside WM_PAINT (on
// focus, press, check, enable and text changes), so painting over it afterwards would flash.
// An owner-drawn button sends every one of those paints here as WM_DRAWITEM, with the pressed,
// focused and disabled state. It keeps the button's own mouse and Space handling, BM_CLICK and
// BN_CLICKED, so other programs press it as before. It holds no check state of its own
// (BM_SETCHECK clamps to unchecked), which is why BM_GETCHECK and BM_GETSTATE are answered here.
// The price: a tool that goes by the button type alone sees a push button.
class CheckPeer : public WindowPeer {
 public:
  CheckPeer(Win32Backend& backend, CheckBox& box) : WindowPeer(backend, box), box_(&box) {}
  CheckPeer(Win32Backend& backend, RadioButton& radio)
      : WindowPeer(backend, radio), radio_(&radio) {}

 protected:
  const char* ClassName() const override { return "BUTTON"; }
  DWORD Style() const override;
  void MirrorAll() override;
  void Mirror(Property property) override;
  void OnCommand(WORD code) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  HBRUSH OnControlColor(HDC dc) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool Checked() const;
  bool Flat() const { return box_ != nullptr && box_->Flat(); }
  void PaintFlat(HDC dc, const RECT& client, UINT itemState);

  CheckBox* box_ = nullptr;
  RadioButton* radio_ = nullptr;
};

}  // namespace qm::toolkit::win32
