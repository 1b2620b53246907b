#pragma once

#include "platform/System.h"
#include "toolkit/Application.h"
#include "toolkit/ExtControls.h"
#include "toolkit/Form.h"
#include "toolkit/StdControls.h"

namespace qm::toolkit::demo {

// Every kind of control the toolkit has, laid out like a wizard page, to look at.
class DemoForm : public Form {
 public:
  DemoForm(Application& application, platform::System& system);
  void CreateParams(CreateParamsData& params) override;

  WizardHeader Header{this, "Header"};
  Picture Side{this, "Side"};
  PageControl Pages{this, "Pages"};
  TabSheet First{&Pages, "First"};
  Gradient FirstBack{&First, "FirstBack"};
  Label Title{&First, "Title"};
  Label Wrapped{&First, "Wrapped"};
  Label Version{&First, "Version"};
  Picture Logo{&First, "Logo"};
  Animation Clip{&First, "Clip"};
  Edit Path{&First, "Path"};
  Button Browse{&First, "Browse"};
  Bevel Frame{&First, "Frame"};
  CheckBox Desktop{&First, "Desktop"};
  CheckBox StartMenu{&First, "StartMenu"};
  RadioButton Accept{&First, "Accept"};
  RadioButton Decline{&First, "Decline"};
  ProgressBar Progress{&First, "Progress"};
  TabSheet Second{&Pages, "Second"};
  Gradient SecondBack{&Second, "SecondBack"};
  RichView Licence{&Second, "Licence"};
  Panel Bar{this, "Bar"};
  Label Brand{&Bar, "Brand"};
  GroupBox Rule{&Bar, "Rule"};
  Button Back{&Bar, "Back"};
  Button Next{&Bar, "Next"};
  Button Quit{&Bar, "Quit"};

 private:
  void Lay(platform::System& system);
  void Wire();
};

}  // namespace qm::toolkit::demo
