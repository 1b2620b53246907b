/*
 * Keeps a control's state and its place in the control tree, and tells the back end's peer about
 * changes. The property setters here ignore an equal value, and otherwise store the new one before
 * calling Changed, so the peer can already read it. A user's click must pass the visible and
 * enabled test and runs through the application's error handling, while Click called from code
 * skips both.
 */
#include "toolkit/Control.h"

#include <algorithm>

#include "toolkit/Application.h"
#include "toolkit/Form.h"

namespace qm::toolkit {

Control::Control(Control* parent, std::string name, ControlKind kind)
    : parent_(parent), name_(std::move(name)), kind_(kind) {
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

Control::~Control() {
  // Members of a form may go in any order; nobody is left pointing at this control.
  for (Control* child : children_) child->parent_ = nullptr;
  if (parent_ != nullptr) std::erase(parent_->children_, this);
}

Form* Control::OwnerForm() {
  // The search starts at the control itself, so a form finds itself. The cast relies on only Form
  // objects having ControlKind::Form.
  Control* control = this;
  while (control != nullptr && control->kind_ != ControlKind::Form) control = control->parent_;
  return static_cast<Form*>(control);
}

void Control::SetBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Changed(Property::Bounds);
}

void Control::SetWidth(int width) { SetBounds({bounds_.left, bounds_.top, width, bounds_.height}); }

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed(Property::Visible);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(Property::Enabled);
}

bool Control::CanTakeUserAction() const {
  for (const Control* control = this; control != nullptr; control = control->parent_) {
    if (!control->visible_ || !control->enabled_) return false;
  }
  return true;
}

void Control::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed(Property::Caption);
}

void Control::SetFont(const Font& font) {
  if (font == font_) return;
  font_ = font;
  Changed(Property::Font);
}

void Control::SetColor(Color color) {
  if (color == color_) return;
  color_ = color;
  Changed(Property::Color);
}

void Control::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  // Reported as Color, like SetColor, so a peer can't tell from the property which of the two
  // changed.
  Changed(Property::Color);
}

void Control::Click() {
  if (OnClick) OnClick(*this);
}

bool Control::UserClick() {
  if (!CanTakeUserAction()) return false;
  RunUserAction([this] {
    // Runs before OnClick, so the handler sees the state after the click.
    UserClickAction();
    Click();
  });
  // True means the click was accepted, even if a handler threw and Dispatch showed the error.
  return true;
}

void Control::RunUserAction(const std::function<void()>& action) {
  // A user's action is a message from the system: an error in it must end in the error box.
  if (Form* form = OwnerForm()) {
    form->App().Dispatch(action);
  } else {
    action();
  }
}

void Control::SetPeer(std::unique_ptr<ControlPeer> peer) { peer_ = std::move(peer); }

void Control::Changed(Property property) {
  if (peer_) peer_->Changed(property);
}

// Searches depth first in creation order; with duplicate names the first match wins.
Control* FindControl(Control& root, const std::string& name) {
  if (root.Name() == name) return &root;
  for (Control* child : root.Children()) {
    if (Control* found = FindControl(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace qm::toolkit
