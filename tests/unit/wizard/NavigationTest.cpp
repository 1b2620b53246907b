/*
 * Drives the wizard's main form the way a user would, by clicking, typing and pressing Enter, and
 * checks the page, the buttons, the boxes shown and the programs started. Most tests call Start(),
 * act through Press and Type, then read the form and what the simulated machine recorded. Actions
 * that have to happen while the program runs are queued on the backend and carried out by Run().
 * An answer for a message box or the folder browser must be queued before the press that opens it,
 * because the press returns only after the answer was used.
 */
#include <algorithm>

#include "tests/unit/wizard/WizardFixture.h"

namespace qm::wizard::test {
namespace {

using platform::MessageButtons;
using platform::MessageKind;

// The expected state of the three buttons on one page. The two default flags tell which button the
// Enter key presses: Next on the first four pages, Exit on the last.
struct ButtonState {
  bool prev, next, exit;
  bool nextDefault, exitDefault;
  const char* exitCaption;
};

// Besides the buttons, checks that the page number agrees in the three places that report it:
// PageIndex, the page control and WH. A page change that updates only some of them fails here.
void ExpectButtons(const TMainForm& f, const ButtonState& s, int page) {
  SCOPED_TRACE("page " + std::to_string(page));
  EXPECT_EQ(f.PageIndex, page);
  EXPECT_EQ(f.PageControl1.ActivePageIndex(), page);
  EXPECT_EQ(f.WH.PageNumber(), page);
  EXPECT_EQ(f.PrevPB.Enabled(), s.prev);
  EXPECT_EQ(f.NextPB.Enabled(), s.next);
  EXPECT_EQ(f.ExitPB.Enabled(), s.exit);
  EXPECT_EQ(f.NextPB.Default(), s.nextDefault);
  EXPECT_EQ(f.ExitPB.Default(), s.exitDefault);
  EXPECT_EQ(f.ExitPB.Caption(), s.exitCaption);
}

TEST_F(WizardTest, ButtonsOnEveryPage) {
  // The row index is the page index, so the order of the rows matters.
  const ButtonState table[] = {
      {false, true, true, true, false, "Exit"},     // Welcome
      {true, false, true, true, false, "Exit"},     // Licence, declined at first
      {true, true, true, true, false, "Exit"},      // Files Locations, path proposed
      {false, false, false, true, false, "Exit"},   // Setup Progress, seen from inside the chain
      {false, false, true, false, true, "Finish"},  // Thank You
  };
  Start();
  // The Next press on page 2 runs the installation and returns on page 4, so page 3 can be seen
  // only from a hook called during a step. The hook must be in place before that press.
  form->during["SetFiles"] = [&] { ExpectButtons(*form, table[3], 3); };
  ExpectButtons(*form, table[0], 0);
  ASSERT_TRUE(Press(form->NextPB));
  ExpectButtons(*form, table[1], 1);
  ASSERT_TRUE(Press(form->lAccept));
  ASSERT_TRUE(Press(form->NextPB));
  ExpectButtons(*form, table[2], 2);
  ASSERT_TRUE(Press(form->NextPB));
  ExpectButtons(*form, table[4], 4);
  EXPECT_EQ(form->WH.CurrentComment(), "Thank You");
  EXPECT_EQ(form->WH.CurrentCaption(), "Velko Solutions Ltd.");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WizardTest, LicenceChoiceAcrossBackAndNext) {
  Start();
  ASSERT_TRUE(Press(form->NextPB));
  EXPECT_TRUE(form->lDecline.Checked());
  EXPECT_FALSE(form->NextPB.Enabled());
  // Next is disabled, so Enter must not get past a licence that was not accepted.
  EXPECT_FALSE(toolkit::HeadlessBackend::PressEnter(*form));
  EXPECT_EQ(form->PageIndex, 1);

  ASSERT_TRUE(Press(form->lAccept));
  EXPECT_TRUE(form->NextPB.Enabled());
  ASSERT_TRUE(Press(form->PrevPB));
  EXPECT_EQ(form->PageIndex, 0);
  ASSERT_TRUE(Press(form->NextPB));
  // Declined is only the first state of the page. Coming back to it must not reset the choice the
  // user made.
  EXPECT_TRUE(form->lAccept.Checked());
  EXPECT_FALSE(form->lDecline.Checked());
  EXPECT_TRUE(form->NextPB.Enabled());

  ASSERT_TRUE(Press(form->lDecline));
  EXPECT_FALSE(form->NextPB.Enabled());
  // Press reports false for a disabled button, and the page stays the same.
  EXPECT_FALSE(Press(form->NextPB));
  EXPECT_EQ(form->PageIndex, 1);
}

TEST_F(WizardTest, EmptyAndBlankDestination) {
  Start();
  WalkToLocations();
  ASSERT_TRUE(Type(form->fPath, ""));
  EXPECT_FALSE(form->NextPB.Enabled());
  // One blank counts as a path: Next depends on the text being empty, and the text is not trimmed
  // first.
  ASSERT_TRUE(Type(form->fPath, " "));
  EXPECT_TRUE(form->NextPB.Enabled());
  // The choices on the page keep their values across Back and Next.
  ASSERT_TRUE(Press(form->lDesktop));
  ASSERT_TRUE(Press(form->PrevPB));
  ASSERT_TRUE(Press(form->NextPB));
  EXPECT_EQ(form->fPath.Text(), " ");
  EXPECT_TRUE(form->lDesktop.Checked());
}

TEST_F(WizardTest, FolderBrowserChoices) {
  sim.files.AddDrive('D', platform::DriveType::Fixed);
  sim.files.CreateDirectories("C:\\Apps");
  const struct {
    const char* name;
    std::optional<std::string> answer;
    const char* path;
  } cases[] = {
      {"cancel", std::nullopt, "C:\\Program Files\\Velko\\Quillmark"},
      {"no file-system path", std::string(), "C:\\Program Files\\Velko\\Quillmark"},
      {"drive root", std::string("D:\\"), "D:\\Velko\\Quillmark"},
      {"folder with its backslash", std::string("C:\\Apps\\"), "C:\\Apps\\Velko\\Quillmark"},
      {"folder without one", std::string("C:\\Apps"), "C:\\Apps\\Velko\\Quillmark"},
  };
  Start();
  WalkToLocations();
  for (const auto& c : cases) {
    // Sets the path back before each case, so that a case expected to change nothing is not judged
    // by the result of the one before.
    ASSERT_TRUE(Type(form->fPath, "C:\\Program Files\\Velko\\Quillmark"));
    sim.shell.QueueFolderAnswer(c.answer);
    ASSERT_TRUE(Press(form->PathPB));
    EXPECT_EQ(form->fPath.Text(), c.path) << c.name;
  }
  EXPECT_EQ(form->PageIndex, 2);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WizardTest, FolderBrowserOpensAtTheLastChoiceWhileItExists) {
  sim.files.CreateDirectories("C:\\Apps");
  Start();
  WalkToLocations();
  sim.shell.QueueFolderAnswer(std::string("C:\\Apps\\"));
  ASSERT_TRUE(Press(form->PathPB));
  ASSERT_TRUE(Press(form->PathPB));                        // cancelled: the last choice stays
  sim.shell.QueueFolderAnswer(std::string("C:\\Gone\\"));  // a folder that is not there
  ASSERT_TRUE(Press(form->PathPB));
  ASSERT_TRUE(Press(form->PathPB));
  EXPECT_EQ(sim.shell.FolderBrowserOpenings(),
            (std::vector<std::string>{"", "C:\\Apps\\", "C:\\Apps\\", ""}));
  EXPECT_EQ(form->fPath.Text(), "C:\\Gone\\Velko\\Quillmark");
}

TEST_F(WizardTest, ExitAnsweredNoKeepsEverything) {
  Start();
  for (int page = 0; page <= 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    // Taken before the question is shown, since the buttons differ from page to page and must come
    // back as they were.
    const bool prev = form->PrevPB.Enabled();
    const bool next = form->NextPB.Enabled();
    sim.shell.QueueMessageBoxAnswer(platform::kIdNo);
    ASSERT_TRUE(Press(form->ExitPB));
    // The boxes add up over the loop, one for each page, so page 2 expects three.
    ASSERT_EQ(Boxes().size(), static_cast<std::size_t>(page + 1));
    EXPECT_EQ(Boxes().back().text, "Are You Sure You Want To Exit Setup ?");
    EXPECT_EQ(Boxes().back().kind, MessageKind::Confirmation);
    EXPECT_EQ(Boxes().back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(form->PageIndex, page);
    EXPECT_EQ(form->PrevPB.Enabled(), prev);
    EXPECT_EQ(form->NextPB.Enabled(), next);
    EXPECT_FALSE(form->Closed());
    if (page == 0) {
      ASSERT_TRUE(Press(form->NextPB));
    }
    if (page == 1) {
      ASSERT_TRUE(Press(form->lAccept));
      ASSERT_TRUE(Press(form->NextPB));
    }
  }
  // The staged archive has to survive a refused exit, because the installation can still follow.
  EXPECT_TRUE(sim.files.FileExists(kAppZip));
}

// Leaves the wizard from each of the first three pages with Yes. A closed form cannot go on to the
// next page, so each turn builds its own machine, application and form.
TEST_F(WizardTest, ExitAnsweredYesClosesWithoutFinishActions) {
  for (int page = 0; page <= 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    platform::sim::SimMachine machine;
    // This machine is not the fixture's, so its mail client, side picture and package are set up
    // here, before the form is constructed and reads them.
    MakeOutlookExpressTheDefaultClient(machine);
    toolkit::HeadlessBackend headless;
    toolkit::Application application(headless, machine.shell);
    headless.Attach(application);
    machine.system.SetResource(kSidePictureResource, MakeBitmap(150, 313));
    machine.system.SetResource(kPackageResourceName, package.Build());
    RecordingForm wizard(application, machine.Get());
    // The queued clicks run in the order they were added. For page 2 they are Next, Accept, Next
    // and Exit.
    if (page >= 1) headless.QueueUserAction([&] { wizard.NextPB.UserClick(); });
    if (page >= 2) {
      headless.QueueUserAction([&] { wizard.lAccept.UserClick(); });
      headless.QueueUserAction([&] { wizard.NextPB.UserClick(); });
    }
    headless.QueueUserAction([&] { wizard.ExitPB.UserClick(); });
    machine.shell.QueueMessageBoxAnswer(platform::kIdYes);
    RunMainForm(application, wizard);
    EXPECT_EQ(wizard.PageIndex, page);
    EXPECT_TRUE(wizard.Closed());
    EXPECT_TRUE(machine.shell.ShellExecutes().empty());
    // Leaving early removes the staged archive but keeps the package written beside the setup. The
    // empty step list shows that no part of the installation ran.
    EXPECT_FALSE(machine.files.FileExists(kAppZip));
    EXPECT_TRUE(machine.files.FileExists(kSetup000));
    EXPECT_TRUE(wizard.steps.empty());
  }
}

// Unlike the Exit button, a close from the system shows no question. It still removes the staged
// archive, and before the last page it starts no program.
TEST_F(WizardTest, SystemCloseAsksNothing) {
  Start();
  // A failed ASSERT in a lambda leaves only the lambda, so the queued close still follows and the
  // run can end.
  backend.QueueUserAction([&] { ASSERT_TRUE(form->NextPB.UserClick()); });
  backend.QueueUserAction([&] { backend.PressClose(*form); });
  Run();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(sim.shell.ShellExecutes().empty());
  EXPECT_FALSE(sim.files.FileExists(kAppZip));
}

// One way to finish the wizard. The field started holds the exact file expected in the single
// shell call.
struct FinishCase {
  const char* name;
  const char* mailProg;
  const char* path;  // typed into fPath before the installation
  bool mailProgClosed;
  const char* mailProgExe;
  const char* started;  // nullptr: nothing
};

const FinishCase kFinishCases[] = {
    {"OutlookExpress", kOutlookExpress, "C:\\Program Files\\Velko\\Quillmark", false, "",
     "C:\\Program Files\\Velko\\Quillmark\\Quillmark.Exe"},
    {"OutlookExpressPathWithBackslash", kOutlookExpress, "D:\\Q\\", true, "C:\\oe\\msimn.exe",
     "D:\\Q\\Quillmark.Exe"},
    {"OutlookRestartsTheClosedMailProgram", kOutlook, "C:\\Q", true, "C:\\Office\\OUTLOOK.EXE",
     "C:\\Office\\OUTLOOK.EXE"},
    {"OutlookNotClosed", kOutlook, "C:\\Q", false, "C:\\Office\\OUTLOOK.EXE", nullptr},
    {"OutlookClosedWithoutAPath", kOutlook, "C:\\Q", true, "", nullptr},
};

class FinishTest : public WizardTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishTest, StartsWhatTheTargetNeeds) {
  const FinishCase& c = GetParam();
  package.Set("MailProg", c.mailProg);
  // Lets the Outlook rows pass the Office check at the start, which would otherwise end the
  // program.
  sim.SetKey(platform::RootKey::LocalMachine, "Software\\Microsoft\\Office\\9.0");
  // The installation needs the destination's drive.
  sim.files.AddDrive('D', platform::DriveType::Fixed);
  // For Outlook the installation takes the path from the program's App Paths entry.
  if (*c.mailProgExe != '\0') {
    sim.SetString(platform::RootKey::LocalMachine,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Outlook.exe", "",
                  c.mailProgExe);
    sim.files.SeedFile(c.mailProgExe, std::string_view("MZ"));
  }
  Start();
  ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
  // Set after Start(), which fills State itself, and before the Next press that runs the
  // installation.
  form->State.MailProgClosed = c.mailProgClosed;
  form->State.MailProgExe = c.mailProgExe;
  WalkToLocations();
  ASSERT_TRUE(Type(form->fPath, c.path));
  ASSERT_TRUE(Press(form->NextPB));
  ASSERT_EQ(form->PageIndex, 4);
  ASSERT_TRUE(toolkit::HeadlessBackend::PressEnter(*form));  // Enter presses Finish
  EXPECT_TRUE(form->Closed());
  EXPECT_FALSE(form->ExitPB.Enabled());
  EXPECT_EQ(app.ScreenCursor(), toolkit::Cursor::HourGlass);
  EXPECT_TRUE(Boxes().empty());
  if (c.started == nullptr) {
    EXPECT_TRUE(sim.shell.ShellExecutes().empty());
  } else {
    ASSERT_EQ(sim.shell.ShellExecutes().size(), 1u);
    EXPECT_EQ(sim.shell.ShellExecutes()[0].file, c.started);
    EXPECT_EQ(sim.shell.ShellExecutes()[0].show, platform::kSwShowNormal);
  }
}

// GoogleTest finds this overload through the namespace of FinishCase. Without it a failure would
// print the raw bytes of the struct.
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Navigation, FinishTest, ::testing::ValuesIn(kFinishCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On the last page a close from the system counts as Finish, so the program is started just as
// with the button.
TEST_F(WizardTest, SystemCloseOnThankYouRunsTheFinishActions) {
  Start();
  WalkToThankYou();
  backend.PressClose(*form);
  EXPECT_TRUE(form->Closed());
  ASSERT_EQ(sim.shell.ShellExecutes().size(), 1u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WizardTest, ShowPostsTheDetectionMessage) {
  Start();
  int received = 0;
  // The message is posted when the window is shown and delivered inside Run(), so the handler must
  // be registered before it. The literal 1324 also pins the value of the constant.
  form->MessageHandlers[kWmLocateMailProg] = [&](toolkit::Message& m) {
    ++received;
    EXPECT_EQ(m.msg, 1324u);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.lParam, 0);
  };
  Run();
  EXPECT_EQ(received, 1);
  EXPECT_FALSE(form->Closed());
}

TEST_F(WizardTest, WindowHasNoTitleBar) {
  Start();
  toolkit::CreateParamsData base;
  // The qualified name calls the base class version past the override, which gives the style to
  // compare with.
  form->Form::CreateParams(base);
  toolkit::CreateParamsData params;
  form->CreateParams(params);
  EXPECT_EQ(params.style & toolkit::kWsPopup, toolkit::kWsPopup);
  EXPECT_EQ(params.style & toolkit::kWsCaption, 0u);
  // With the popup and caption bits masked out, the rest of the style must equal the base style,
  // so the override may change only these two.
  EXPECT_EQ(params.style & ~(toolkit::kWsPopup | toolkit::kWsCaption),
            base.style & ~(toolkit::kWsPopup | toolkit::kWsCaption));
  EXPECT_EQ(params.exStyle, base.exStyle);
  EXPECT_EQ(form->Name(), "MainForm");
  EXPECT_EQ(form->Width(), 560);
  EXPECT_EQ(form->Height(), 419);
}

TEST_F(WizardTest, ControlsSitWhereTheirPagesShowThem) {
  Start();
  const std::pair<const char*, const char*> parents[] = {
      {"WH", "MainForm"},
      {"Image2", "MainForm"},
      {"PageControl1", "MainForm"},
      {"Panel1", "MainForm"},
      {"Image1", "TabSheet1"},
      {"fVer", "TabSheet1"},
      {"Label13", "TabSheet1"},
      {"Animate", "TabSheet1"},
      {"Logo", "TabSheet1"},
      {"fFor", "TabSheet1"},
      {"fLicense", "TabSheet2"},
      {"lAccept", "TabSheet2"},
      {"lDecline", "TabSheet2"},
      {"fPath", "TabSheet3"},
      {"PathPB", "TabSheet3"},
      {"lDesktop", "TabSheet3"},
      {"lStartMenu", "TabSheet3"},
      {"lQuickLaunch", "TabSheet3"},
      {"ProgressBar1", "TabSheet4"},
      {"Label4", "TabSheet5"},
      {"Label12", "TabSheet5"},
      {"PrevPB", "Panel1"},
      {"NextPB", "Panel1"},
      {"ExitPB", "Panel1"},
  };
  for (const auto& [name, parent] : parents) {
    // Finds the control by its name rather than its member, so a wrong name fails as well as a
    // wrong parent.
    toolkit::Control* control = toolkit::FindControl(*form, name);
    ASSERT_NE(control, nullptr) << name;
    ASSERT_NE(control->Parent(), nullptr) << name;
    EXPECT_EQ(control->Parent()->Name(), parent) << name;
  }
  // True when the tab orders strictly increase: 0, 1, 3 passes, while 0, 1, 1 is sorted but fails
  // on the equal neighbours. Each call lists controls of one parent, since tab order counts only
  // among siblings.
  const auto order = [](std::initializer_list<toolkit::Control*> controls) {
    std::vector<int> orders;
    for (toolkit::Control* c : controls) orders.push_back(c->TabOrder());
    return std::is_sorted(orders.begin(), orders.end()) &&
           std::adjacent_find(orders.begin(), orders.end()) == orders.end();
  };
  EXPECT_TRUE(order({&form->fLicense, &form->lAccept, &form->lDecline}));
  EXPECT_TRUE(order(
      {&form->fPath, &form->lDesktop, &form->lStartMenu, &form->lQuickLaunch, &form->PathPB}));
  EXPECT_TRUE(order({&form->PrevPB, &form->NextPB, &form->ExitPB}));
  EXPECT_TRUE(order({&form->PageControl1, &form->Panel1}));
  EXPECT_FALSE(form->Label13.Visible());
  EXPECT_FALSE(form->Animate.Visible());
  EXPECT_EQ(form->Animate.StopFrame(), 8);
  EXPECT_EQ(form->PathPB.Hint(), "Choose Directory");
  EXPECT_EQ(form->Image2.BitmapWidth(), 150);
}

}  // namespace
}  // namespace qm::wizard::test
