#pragma once

#include <string>

#include "toolkit/Control.h"

namespace qm::toolkit {

class Label : public Control {
 public:
  Label(Control* parent, std::string name) : Control(parent, std::move(name), ControlKind::Label) {}
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment alignment);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }

 private:
  Alignment alignment_ = Alignment::Left;
  bool wordWrap_ = false;
  bool autoSize_ = true;
};

class Button : public Control {
 public:
  Button(Control* parent, std::string name);
  // The default button is the one Enter presses.
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);
  // A 16 x 16 picture shown instead of text, as BMP bytes.
  const std::string& GlyphResource() const { return glyph_; }
  void SetGlyphResource(const std::string& resourceName);

 private:
  bool default_ = false;
  std::string glyph_;
};

class Edit : public Control {
 public:
  Edit(Control* parent, std::string name);
  const std::string& Text() const { return text_; }
  // Fires OnChange when the text differs.
  void SetText(const std::string& text);
  // A user's typing: refused while the edit cannot take a user's action.
  bool UserSetText(const std::string& text);
  Notify OnChange;

 private:
  std::string text_;
};

class CheckBox : public Control {
 public:
  CheckBox(Control* parent, std::string name);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // The flat look: a box with a thin frame and a tick of TickColor, instead of the system's
  // sunken box.
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  Color TickColor() const { return tickColor_; }
  void SetTickColor(Color color);

 protected:
  void UserClickAction() override { SetChecked(!checked_); }

 private:
  bool checked_ = false;
  bool flat_ = false;
  Color tickColor_ = kBlack;
};

// Radio buttons with the same parent form one group: checking one clears the others.
class RadioButton : public Control {
 public:
  RadioButton(Control* parent, std::string name);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

 protected:
  void UserClickAction() override { SetChecked(true); }

 private:
  bool checked_ = false;
};

}  // namespace qm::toolkit
