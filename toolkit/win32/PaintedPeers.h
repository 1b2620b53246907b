#pragma once

#include <string>

#include "toolkit/ExtControls.h"
#include "toolkit/Form.h"
#include "toolkit/win32/Painting.h"
#include "toolkit/win32/WindowPeer.h"

namespace qm::toolkit::win32 {

// The toolkit's own kinds, painted here in a window class of ours.
class PaintedPeer : public WindowPeer {
 public:
  using WindowPeer::WindowPeer;

 protected:
  const char* ClassName() const override { return RegisterOwnClass(); }
  bool IsStandard() const override { return false; }
};

// Panels, page controls and tab sheets: a plain fill that holds other controls. A tab sheet or
// page without a size of its own fills its parent.
class ContainerPeer : public PaintedPeer {
 public:
  using PaintedPeer::PaintedPeer;

 protected:
  DWORD Style() const override { return WS_CLIPCHILDREN; }
  DWORD ExStyle() const override { return WS_EX_CONTROLPARENT; }
  RECT Placement() const override;
};

// The top-level window: class "T" + the form's name, style from Form::CreateParams, client
// area from the form's bounds, centred on the desktop.
class FormPeer : public WindowPeer {
 public:
  FormPeer(Win32Backend& backend, Form& form);
  void Create(HWND parent) override;

 protected:
  const char* ClassName() const override { return className_.c_str(); }
  bool IsStandard() const override { return false; }
  void Mirror(Property property) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void RegisterFormClass();
  RECT FrameFor(DWORD style, DWORD exStyle) const;
  Form& form_;
  std::string className_;
};

class GradientPeer : public PaintedPeer {
 public:
  GradientPeer(Win32Backend& backend, Gradient& gradient)
      : PaintedPeer(backend, gradient), gradient_(gradient) {}
  void PaintBackdrop(HDC dc) override;

 private:
  Gradient& gradient_;
};

// A lowered etched frame; inside it the controls beneath show through.
class BevelPeer : public PaintedPeer {
 public:
  using PaintedPeer::PaintedPeer;
  void PaintBackdrop(HDC dc) override;

 protected:
  void Paint(HDC dc) override;
};

// An etched frame from half the caption's height down, the caption over it at the top left;
// without a caption, a short group box is an etched rule.
class GroupBoxPeer : public PaintedPeer {
 public:
  using PaintedPeer::PaintedPeer;

 protected:
  void Paint(HDC dc) override;
};

// A bitmap drawn at the top left, the bottom-left pixel's colour left out when transparent.
class PicturePeer : public PaintedPeer {
 public:
  PicturePeer(Win32Backend& backend, Picture& picture)
      : PaintedPeer(backend, picture), picture_(picture) {}

 protected:
  void MirrorAll() override;
  void Mirror(Property property) override;
  void Paint(HDC dc) override;

 private:
  Picture& picture_;
  Pixels pixels_;
};

// The wizard header. Its window text is the current page's comment line, for a driver.
class HeaderPeer : public PaintedPeer {
 public:
  HeaderPeer(Win32Backend& backend, WizardHeader& header)
      : PaintedPeer(backend, header), header_(header) {}
  void PaintBackdrop(HDC dc) override;

 protected:
  std::string InitialText() const override { return header_.CurrentComment(); }
  void MirrorAll() override;
  void Mirror(Property property) override;

 private:
  WizardHeader& header_;
  Pixels glyph_;
};

}  // namespace qm::toolkit::win32
