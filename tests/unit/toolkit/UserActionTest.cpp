// The rules of a user's action against a press made in code, radio groups, edits and Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/toolkit/FakeShell.h"
#include "toolkit/Application.h"
#include "toolkit/ExtControls.h"
#include "toolkit/Form.h"
#include "toolkit/StdControls.h"
#include "toolkit/headless/HeadlessBackend.h"

namespace qm::toolkit {
namespace {

class RecordingPeer : public ControlPeer {
 public:
  explicit RecordingPeer(std::vector<Property>& log) : log_(log) {}
  void Changed(Property property) override { log_.push_back(property); }

 private:
  std::vector<Property>& log_;
};

// A form with a panel holding a button, an edit, a check box and two radio buttons, and a
// second panel with its own radio button.
struct Fixture {
  HeadlessBackend backend;
  test::FakeShell shell;
  Application app{backend, shell};
  Form form{app, "Form"};
  Panel panel{&form, "Panel"};
  Button button{&panel, "Button"};
  Button other{&panel, "Other"};
  Edit edit{&panel, "Edit"};
  CheckBox check{&panel, "Check"};
  RadioButton radioA{&panel, "RadioA"};
  RadioButton radioB{&panel, "RadioB"};
  Panel panel2{&form, "Panel2"};
  RadioButton radioC{&panel2, "RadioC"};
  int clicks = 0;
  int changes = 0;

  Fixture() {
    button.OnClick = [this](Control&) { ++clicks; };
    edit.OnChange = [this](Control&) { ++changes; };
  }
};

enum class Block { None, SelfDisabled, SelfHidden, ParentDisabled, ParentHidden, FormDisabled };

struct BlockCase {
  Block block;
  bool userActionTaken;
};

class UserActionRefusal : public ::testing::TestWithParam<BlockCase> {
 protected:
  static void Apply(Fixture& f, Control& target, Block block) {
    switch (block) {
      case Block::None:
        break;
      case Block::SelfDisabled:
        target.SetEnabled(false);
        break;
      case Block::SelfHidden:
        target.SetVisible(false);
        break;
      case Block::ParentDisabled:
        f.panel.SetEnabled(false);
        break;
      case Block::ParentHidden:
        f.panel.SetVisible(false);
        break;
      case Block::FormDisabled:
        f.form.SetEnabled(false);
        break;
    }
  }
};

TEST_P(UserActionRefusal, UserClickIsRefusedWhileCodePressAlwaysFires) {
  Fixture f;
  Apply(f, f.button, GetParam().block);

  EXPECT_EQ(f.button.UserClick(), GetParam().userActionTaken);
  EXPECT_EQ(f.clicks, GetParam().userActionTaken ? 1 : 0);

  f.clicks = 0;
  f.button.Click();
  EXPECT_EQ(f.clicks, 1);
}

TEST_P(UserActionRefusal, TypingIsRefusedWhileCodeSetsTheText) {
  Fixture f;
  Apply(f, f.edit, GetParam().block);

  EXPECT_EQ(f.edit.UserSetText("typed"), GetParam().userActionTaken);
  EXPECT_EQ(f.edit.Text(), GetParam().userActionTaken ? "typed" : "");

  f.edit.SetText("code");
  EXPECT_EQ(f.edit.Text(), "code");
}

TEST_P(UserActionRefusal, CheckBoxTogglesOnlyOnATakenClick) {
  Fixture f;
  Apply(f, f.check, GetParam().block);

  f.check.UserClick();
  EXPECT_EQ(f.check.Checked(), GetParam().userActionTaken);
}

INSTANTIATE_TEST_SUITE_P(Blocks, UserActionRefusal,
                         ::testing::Values(BlockCase{Block::None, true},
                                           BlockCase{Block::SelfDisabled, false},
                                           BlockCase{Block::SelfHidden, false},
                                           BlockCase{Block::ParentDisabled, false},
                                           BlockCase{Block::ParentHidden, false},
                                           BlockCase{Block::FormDisabled, false}));

TEST(UserAction, ControlOnAPageThatIsNotShownIsRefused) {
  HeadlessBackend backend;
  test::FakeShell shell;
  Application app{backend, shell};
  Form form{app, "Form"};
  PageControl pages{&form, "Pages"};
  TabSheet first{&pages, "First"};
  TabSheet second{&pages, "Second"};
  Button onSecond{&second, "OnSecond"};

  EXPECT_FALSE(onSecond.UserClick());
  pages.SetActivePageIndex(1);
  EXPECT_TRUE(onSecond.UserClick());
}

TEST(RadioGroup, CheckingOneClearsTheOthersOfTheSameParentOnly) {
  Fixture f;
  f.radioC.SetChecked(true);
  f.radioB.SetChecked(true);

  f.radioA.UserClick();
  EXPECT_TRUE(f.radioA.Checked());
  EXPECT_FALSE(f.radioB.Checked());
  EXPECT_TRUE(f.radioC.Checked()) << "another parent is another group";

  f.radioB.SetChecked(true);
  EXPECT_FALSE(f.radioA.Checked());
  EXPECT_TRUE(f.radioB.Checked());

  // Unchecking in code leaves the group with none checked, and touches nobody else.
  f.radioB.SetChecked(false);
  EXPECT_FALSE(f.radioA.Checked());
  EXPECT_FALSE(f.radioB.Checked());
  EXPECT_TRUE(f.radioC.Checked());
}

TEST(RadioGroup, UserClickChecksBeforeTheHandlerRuns) {
  Fixture f;
  f.radioB.SetChecked(true);
  bool aCheckedInHandler = false;
  bool bCheckedInHandler = true;
  f.radioA.OnClick = [&](Control&) {
    aCheckedInHandler = f.radioA.Checked();
    bCheckedInHandler = f.radioB.Checked();
  };

  f.radioA.UserClick();
  EXPECT_TRUE(aCheckedInHandler);
  EXPECT_FALSE(bCheckedInHandler);
}

TEST(Edit, OnChangeFiresOnlyWhenTheTextDiffers) {
  Fixture f;
  std::vector<std::string> seen;
  f.edit.OnChange = [&](Control& sender) { seen.push_back(static_cast<Edit&>(sender).Text()); };

  f.edit.SetText("C:\\Program Files");
  f.edit.SetText("C:\\Program Files");
  f.edit.UserSetText("C:\\Program Files");
  f.edit.UserSetText("");
  f.edit.SetText("");
  f.edit.UserSetText(" ");

  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\Program Files", "", " "}));
}

TEST(DefaultButton, SettingOneClearsTheOthersOfTheForm) {
  Fixture f;
  Panel elsewhere{&f.form, "Elsewhere"};
  Button third{&elsewhere, "Third"};
  f.button.SetDefault(true);
  third.SetDefault(true);
  EXPECT_FALSE(f.button.Default());
  EXPECT_TRUE(third.Default());

  f.other.SetDefault(true);
  EXPECT_FALSE(f.button.Default());
  EXPECT_FALSE(third.Default());
  EXPECT_TRUE(f.other.Default());
}

TEST(DefaultButton, EnterPressesItOnlyWhenItCanTakeTheAction) {
  Fixture f;
  int otherClicks = 0;
  f.other.OnClick = [&](Control&) { ++otherClicks; };

  EXPECT_FALSE(f.form.PressEnter()) << "no default button";

  f.button.SetDefault(true);
  EXPECT_TRUE(f.form.PressEnter());
  EXPECT_EQ(f.clicks, 1);

  f.button.SetEnabled(false);
  EXPECT_FALSE(f.form.PressEnter());
  f.button.SetEnabled(true);
  f.panel.SetVisible(false);
  EXPECT_FALSE(f.form.PressEnter());
  f.panel.SetVisible(true);
  EXPECT_EQ(f.clicks, 1);

  // Moving the role: Enter follows it.
  f.other.SetDefault(true);
  EXPECT_TRUE(f.form.PressEnter());
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(otherClicks, 1);

  // The old default, disabled, does not take over when the new one cannot be pressed.
  f.other.SetEnabled(false);
  EXPECT_FALSE(f.form.PressEnter());
  EXPECT_EQ(f.clicks, 1);
  EXPECT_FALSE(f.form.PressEscape());
}

TEST(Peer, EveryChangeOfStateIsMirroredAndNoChangeIsNot) {
  Fixture f;
  std::vector<Property> log;
  f.check.SetPeer(std::make_unique<RecordingPeer>(log));

  f.check.SetChecked(true);
  f.check.SetChecked(true);
  f.check.SetEnabled(false);
  f.check.SetVisible(false);
  f.check.SetCaption("Desktop");
  f.check.SetBounds(17, 103, 80, 19);
  f.check.SetBounds(17, 103, 80, 19);
  f.check.SetFont({"Arial", 11, true, kNavy});
  f.check.SetColor(kWhite);
  f.check.SetFlat(true);
  f.check.SetFlat(true);
  f.check.SetTickColor(kBlue);
  f.check.SetTickColor(kBlue);
  EXPECT_EQ(log, (std::vector<Property>{Property::Checked, Property::Enabled, Property::Visible,
                                        Property::Caption, Property::Bounds, Property::Font,
                                        Property::Color, Property::Style, Property::Color}));
}

TEST(Peer, RadioGroupAndDefaultMovesAreMirroredOnTheControlThatLosesThem) {
  Fixture f;
  std::vector<Property> radioLog;
  std::vector<Property> buttonLog;
  f.radioA.SetChecked(true);
  f.button.SetDefault(true);
  f.radioA.SetPeer(std::make_unique<RecordingPeer>(radioLog));
  f.button.SetPeer(std::make_unique<RecordingPeer>(buttonLog));

  f.radioB.UserClick();
  f.other.SetDefault(true);
  EXPECT_EQ(radioLog, std::vector<Property>{Property::Checked});
  EXPECT_EQ(buttonLog, std::vector<Property>{Property::Default});
}

TEST(Controls, FindControlSearchesTheWholeTree) {
  Fixture f;
  EXPECT_EQ(FindControl(f.form, "RadioC"), &f.radioC);
  EXPECT_EQ(FindControl(f.form, "Form"), &f.form);
  EXPECT_EQ(FindControl(f.form, "Missing"), nullptr);
  EXPECT_EQ(f.radioC.OwnerForm(), &f.form);
}

TEST(Controls, AControlGoneBeforeItsParentLeavesTheTree) {
  Fixture f;
  {
    Button temporary{&f.panel, "Temporary"};
    EXPECT_EQ(FindControl(f.form, "Temporary"), &temporary);
  }
  EXPECT_EQ(FindControl(f.form, "Temporary"), nullptr);
  // A default search over the tree must not touch the gone button.
  f.button.SetDefault(true);
  EXPECT_TRUE(f.form.PressEnter());
}

}  // namespace
}  // namespace qm::toolkit
