#include <functional>

#include "tests/unit/wizard/WizardFixture.h"

namespace qm::wizard::test {
namespace {

// Labels and group boxes have no colour of their own: they either let what is under them show
// through or fill with their parent's colour, so no box of another shade shows around a text.
TEST_F(WizardTest, LabelsAndGroupBoxesTakeTheirParentsColour) {
  Start();
  std::vector<std::string> offenders;
  const std::function<void(toolkit::Control&)> walk = [&](toolkit::Control& control) {
    const bool painter = control.Kind() == toolkit::ControlKind::Label ||
                         control.Kind() == toolkit::ControlKind::GroupBox;
    if (painter && !control.Transparent() && control.GetColor() != control.Parent()->GetColor()) {
      offenders.push_back(control.Name());
    }
    for (toolkit::Control* child : control.Children()) walk(*child);
  };
  walk(*form);
  EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
  EXPECT_EQ(form->Panel1.GetColor(), toolkit::Rgb(212, 208, 200));
}

}  // namespace
}  // namespace qm::wizard::test
