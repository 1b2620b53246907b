#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Types.h"

namespace qm::toolkit {

class Control;
class Form;

// The back end's side of one control: it mirrors state changes into the real window.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void Changed(Property property) = 0;
};

using Notify = std::function<void(Control& sender)>;

enum class ControlKind {
  Form,
  Label,
  Button,
  Edit,
  CheckBox,
  RadioButton,
  Picture,
  RichView,
  ProgressBar,
  Animation,
  Panel,
  Bevel,
  GroupBox,
  PageControl,
  TabSheet,
  WizardHeader,
  Gradient,
};

// A control owns its state and its events; a back end renders it. Children are owned by whoever
// declared them (the form's members) and register with their parent here.
class Control {
 public:
  Control(Control* parent, std::string name, ControlKind kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  Form* OwnerForm();

  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& bounds);
  void SetBounds(int left, int top, int width, int height) {
    SetBounds({left, top, width, height});
  }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  void SetWidth(int width);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // True when this control and every parent are visible and enabled: the test a user's action
  // must pass.
  bool CanTakeUserAction() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& font);
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  // Position in the parent's tab order; controls without one come last in creation order.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

  Notify OnClick;
  // A press made in code: fires whatever the enabled state.
  virtual void Click();
  // A user's click: refused (false) while the control cannot take a user's action.
  bool UserClick();

  ControlPeer* Peer() const { return peer_.get(); }
  void SetPeer(std::unique_ptr<ControlPeer> peer);

 protected:
  void Changed(Property property);
  // What a user's click does besides firing OnClick (a check box toggles, say).
  virtual void UserClickAction() {}
  // Runs a user's action through the owning form's application (the default error box);
  // directly when the control belongs to no form.
  void RunUserAction(const std::function<void()>& action);

 private:
  Control* parent_;
  std::string name_;
  ControlKind kind_;
  std::vector<Control*> children_;
  Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  Font font_;
  Color color_ = kBtnFace;
  bool transparent_ = false;
  std::string hint_;
  int tag_ = 0;
  int tabOrder_ = -1;
  bool tabStop_ = false;
  std::unique_ptr<ControlPeer> peer_;
};

// Finds a control by name anywhere below root (root included); null when absent.
Control* FindControl(Control& root, const std::string& name);

}  // namespace qm::toolkit
