/*
 * Implements the buttons, labels, edits, check boxes and radio buttons. Setters return early when
 * nothing changes and otherwise store the value before reporting it through Changed. Two rules
 * reach beyond a single control: a window has one default button, and radio buttons under one
 * parent exclude each other; both are kept by calling the same setter with false on the others.
 */
#include "toolkit/StdControls.h"

#include <vector>

namespace qm::toolkit {

namespace {

void CollectButtons(Control& root, std::vector<Button*>& buttons) {
  if (root.Kind() == ControlKind::Button) buttons.push_back(static_cast<Button*>(&root));
  for (Control* child : root.Children()) CollectButtons(*child, buttons);
}

Control& TopOf(Control& control) {
  Control* top = &control;
  while (top->Parent() != nullptr) top = top->Parent();
  return *top;
}

}  // namespace

Button::Button(Control* parent, std::string name)
    : Control(parent, std::move(name), ControlKind::Button) {
  SetTabStop(true);
}

void Button::SetDefault(bool isDefault) {
  if (isDefault) {
    // Enter presses one button: the others of the same window give the role up.
    std::vector<Button*> buttons;
    CollectButtons(TopOf(*this), buttons);
    for (Button* other : buttons) {
      // The nested call skips the search, as it passes false, so the recursion is one level deep;
      // buttons without the role report nothing.
      if (other != this) other->SetDefault(false);
    }
  }
  if (isDefault == default_) return;
  default_ = isDefault;
  Changed(Property::Default);
}

void Button::SetGlyphResource(const std::string& resourceName) {
  if (resourceName == glyph_) return;
  glyph_ = resourceName;
  Changed(Property::Picture);
}

void Label::SetAlignment(Alignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  // Alignment has no property of its own and is reported as a caption change, as is word wrap.
  Changed(Property::Caption);
}

void Label::SetWordWrap(bool wrap) {
  if (wrap == wordWrap_) return;
  wordWrap_ = wrap;
  Changed(Property::Caption);
}

Edit::Edit(Control* parent, std::string name)
    : Control(parent, std::move(name), ControlKind::Edit) {
  SetTabStop(true);
  SetColor(kWindowColor);
}

void Edit::SetText(const std::string& text) {
  // Also ends the recursion when an OnChange handler sets the same text again.
  if (text == text_) return;
  text_ = text;
  Changed(Property::Text);
  if (OnChange) OnChange(*this);
}

bool Edit::UserSetText(const std::string& text) {
  if (!CanTakeUserAction()) return false;
  RunUserAction([this, &text] { SetText(text); });
  return true;
}

CheckBox::CheckBox(Control* parent, std::string name)
    : Control(parent, std::move(name), ControlKind::CheckBox) {
  SetTabStop(true);
}

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed(Property::Checked);
}

void CheckBox::SetFlat(bool flat) {
  if (flat == flat_) return;
  flat_ = flat;
  Changed(Property::Style);
}

void CheckBox::SetTickColor(Color color) {
  if (color == tickColor_) return;
  tickColor_ = color;
  Changed(Property::Color);
}

RadioButton::RadioButton(Control* parent, std::string name)
    : Control(parent, std::move(name), ControlKind::RadioButton) {
  SetTabStop(true);
}

void RadioButton::SetChecked(bool checked) {
  if (checked && Parent() != nullptr) {
    // The others are cleared first, so two checked buttons are not seen when this one reports its
    // change. Only direct children of the parent count: radio buttons inside a nested panel form
    // their own group.
    for (Control* sibling : Parent()->Children()) {
      if (sibling != this && sibling->Kind() == ControlKind::RadioButton) {
        static_cast<RadioButton*>(sibling)->SetChecked(false);
      }
    }
  }
  if (checked == checked_) return;
  checked_ = checked;
  Changed(Property::Checked);
}

}  // namespace qm::toolkit
