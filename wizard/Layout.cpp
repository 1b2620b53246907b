#include "wizard/MainForm.h"

#include "base/BitmapReader.h"
#include "package/SidePicture.h"

namespace qm::wizard {
namespace {

using toolkit::Alignment;
using toolkit::Font;
using toolkit::Rgb;

constexpr toolkit::Color kFormColor = Rgb(212, 208, 200);
constexpr toolkit::Color kPageTop = Rgb(246, 245, 244);
constexpr toolkit::Color kPageBottom = Rgb(213, 209, 202);
constexpr toolkit::Color kTeal = Rgb(0, 94, 138);
constexpr toolkit::Color kDeepBlue = Rgb(0, 64, 128);
constexpr toolkit::Color kRadioBack = Rgb(219, 215, 209);
constexpr toolkit::Color kLicenseBack = Rgb(247, 245, 244);
constexpr toolkit::Color kProgressBack = Rgb(232, 230, 226);

constexpr const char* kClickNext = "Click Next to continue, or Cancel to exit Setup.";

// One of the program's own resources, whole (up to one byte past the largest bitmap file).
std::vector<std::uint8_t> ResourceBytes(platform::System& system, const char* name) {
  const std::unique_ptr<platform::Stream> resource = system.OpenResource(name);
  platform::MemoryStream bytes;
  platform::CopyAtMost(*resource, bytes, platform::kMaxBitmapFileBytes + 1);
  return bytes.ReleaseBytes();
}

Font SansSerif(int height, toolkit::Color color, bool bold = false) {
  return Font{"MS Sans Serif", height, bold, color};
}

Font Arial(int height, toolkit::Color color) { return Font{"Arial", height, false, color}; }

// A label drawn over a page's shaded background.
void PlaceLabel(toolkit::Label& label, const toolkit::Rect& bounds, const std::string& caption,
                const Font& font) {
  label.SetBounds(bounds);
  label.SetCaption(caption);
  label.SetFont(font);
  label.SetTransparent(true);
}

// A label whose size is set here and kept whatever its text.
void PlaceFixedLabel(toolkit::Label& label, const toolkit::Rect& bounds, const std::string& caption,
                     const Font& font) {
  label.SetAutoSize(false);
  PlaceLabel(label, bounds, caption, font);
}

void PlacePage(toolkit::TabSheet& sheet, toolkit::Gradient& background) {
  sheet.SetBounds(4, 4, 402, 293);
  background.SetBounds(0, 0, 402, 293);
  background.SetColors(kPageTop, kPageBottom);
}

void SetTabOrders(std::initializer_list<toolkit::Control*> controls) {
  int order = 0;
  for (toolkit::Control* control : controls) {
    control->SetTabStop(true);
    control->SetTabOrder(order++);
  }
}

}  // namespace

void TMainForm::CreateLayout() {
  SetCaption("Quillmark Setup");
  SetBounds(0, 0, kClientWidth, kClientHeight);
  SetColor(kFormColor);
  SetFont(SansSerif(13, toolkit::kBlack));
  LayoutHeaderAndFrame();
  LayoutWelcomePage();
  LayoutLicensePage();
  LayoutLocationsPage();
  LayoutProgressPage();
  LayoutThankYouPage();
  LayoutButtonBar();
  SetTabOrders({&PageControl1, &Panel1});
  WireEvents();
}

void TMainForm::LayoutHeaderAndFrame() {
  WH.SetBounds(0, 0, kClientWidth, 65);
  WH.SetColor(toolkit::kWindowColor);
  WH.SetCommentLines(
      {"Welcome", "License Agreement", "Files Locations", "Setup Progress", "Thank You"});
  WH.SetGlyphResource(kHeaderGlyphResource);

  Image2.SetBounds(0, 65, 150, 313);
  Image2.SetAutoSize(true);
  Image2.LoadBitmap(
      package::InflateSidePicture(ResourceBytes(machine_.system, kSidePictureResource)));

  PageControl1.SetBounds(150, 65, 410, 313);
  PageControl1.SetColor(kFormColor);
}

void TMainForm::LayoutWelcomePage() {
  PlacePage(TabSheet1, Gradient1);

  Image1.SetBounds(11, 12, 32, 32);
  Image1.SetAutoSize(true);
  Image1.SetTransparent(true);

  PlaceFixedLabel(fVer, {12, 44, 38, 14}, "", Arial(11, toolkit::kPurple));
  fVer.SetAlignment(Alignment::Right);

  PlaceLabel(fWelcome, {15, 63, 312, 24}, "Welcome to the Velko Setup Wizard.",
             SansSerif(19, kTeal));
  fWelcome.SetWordWrap(true);

  PlaceFixedLabel(Label1, {15, 99, 309, 32}, "", SansSerif(13, toolkit::kNavy));
  Label1.SetWordWrap(true);

  PlaceLabel(Label7, {15, 146, 320, 32},
             "Please save any unsaved work you may have \r\nbefore continuing.",
             SansSerif(13, toolkit::kNavy, true));

  PlaceLabel(Label13, {15, 201, 188, 26},
             "Please wait until Setup locates your mail\r\nprogram executable...",
             SansSerif(11, toolkit::kRed));
  Label13.SetVisible(false);

  Animate.SetBounds(171, 219, 16, 16);
  Animate.SetClipResource(kFindFileClipResource);
  Animate.SetStopFrame(8);
  Animate.SetVisible(false);

  Logo.SetBounds(261, 174, 48, 48);
  Logo.SetAutoSize(true);
  Logo.SetTransparent(true);

  PlaceLabel(fFor, {251, 223, 135, 28}, "", Arial(11, kTeal));
  PlaceLabel(Label8, {15, 262, 267, 16}, kClickNext, SansSerif(13, toolkit::kNavy));
}

void TMainForm::LayoutLicensePage() {
  PlacePage(TabSheet2, Gradient2);

  fLicense.SetBounds(5, 0, 392, 231);
  fLicense.SetReadOnly(true);
  fLicense.SetColor(kLicenseBack);
  fLicense.SetFont(Font{"Times New Roman", 13, false, kDeepBlue});

  for (toolkit::RadioButton* radio : {&lAccept, &lDecline}) {
    radio->SetColor(kRadioBack);
    radio->SetFont(SansSerif(13, toolkit::kBlack));
  }
  lAccept.SetBounds(8, 236, 69, 17);
  lAccept.SetCaption("I Accept");
  lDecline.SetBounds(91, 236, 69, 17);
  lDecline.SetCaption("I Decline");
  lDecline.SetChecked(true);

  PlaceLabel(Label9, {15, 262, 267, 16}, kClickNext, SansSerif(13, toolkit::kNavy));
  SetTabOrders({&fLicense, &lAccept, &lDecline});
}

void TMainForm::LayoutLocationsPage() {
  PlacePage(TabSheet3, Gradient3);

  PlaceLabel(Label2, {12, 16, 140, 16}, "Destination Folder", SansSerif(13, toolkit::kBlack));

  fPath.SetBounds(12, 36, 337, 22);
  fPath.SetFont(SansSerif(11, toolkit::kNavy));
  fPath.SetColor(toolkit::kWindowColor);

  PathPB.SetBounds(353, 36, 23, 22);
  PathPB.SetCaption("");
  PathPB.SetGlyphResource(kFolderGlyphResource);
  PathPB.SetHint("Choose Directory");

  PlaceLabel(Label14, {19, 75, 160, 16}, "Add Program Shortcuts", SansSerif(13, toolkit::kBlack));
  Bevel2.SetBounds(11, 92, 195, 91);

  const Font boxFont = SansSerif(13, toolkit::kNavy);
  lDesktop.SetBounds(17, 103, 80, 19);
  lDesktop.SetCaption("Desktop");
  lStartMenu.SetBounds(17, 125, 92, 19);
  lStartMenu.SetCaption("Start Menu");
  lQuickLaunch.SetBounds(17, 147, 108, 19);
  lQuickLaunch.SetCaption("Quick Launch");
  for (toolkit::CheckBox* box : {&lDesktop, &lStartMenu, &lQuickLaunch}) {
    box->SetFont(boxFont);
    box->SetTransparent(true);
    box->SetFlat(true);
    box->SetTickColor(toolkit::kBlue);
    box->SetChecked(false);
  }

  PlaceLabel(Label10, {15, 262, 267, 16}, kClickNext, SansSerif(13, toolkit::kNavy));
  SetTabOrders({&fPath, &lDesktop, &lStartMenu, &lQuickLaunch, &PathPB});
}

void TMainForm::LayoutProgressPage() {
  PlacePage(TabSheet4, Gradient4);

  PlaceLabel(Label3, {24, 78, 222, 32}, "Setup is now copying necessary files.\r\nPlease wait...",
             SansSerif(13, toolkit::kNavy));

  ProgressBar1.SetBounds(24, 117, 349, 16);
  ProgressBar1.SetColor(kProgressBack);
  ProgressBar1.SetBarColor(toolkit::kPurple);
  ProgressBar1.SetPosition(0);

  PlaceLabel(Label11, {15, 262, 267, 16}, kClickNext, SansSerif(13, toolkit::kNavy));
}

void TMainForm::LayoutThankYouPage() {
  PlacePage(TabSheet5, Gradient5);

  PlaceLabel(Label4, {15, 52, 265, 24}, "", SansSerif(19, kTeal));
  PlaceLabel(Label5, {15, 81, 207, 32},
             "We hope you'll enjoy this program\r\nas much as we enjoyed to create it.",
             SansSerif(13, kTeal));
  PlaceLabel(Label6, {15, 154, 217, 16}, "The Velko Development Team.",
             SansSerif(13, kDeepBlue, true));
  PlaceLabel(Label12, {15, 262, 145, 16}, "Click Finish to exit Setup.",
             SansSerif(13, toolkit::kNavy));
}

void TMainForm::LayoutButtonBar() {
  Panel1.SetBounds(0, 378, kClientWidth, 41);
  Panel1.SetColor(kFormColor);

  // The bar's colour, not the system's button face: they differ, and a box would show.
  Label15.SetBounds(7, 11, 40, 16);
  Label15.SetCaption("Velko");
  Label15.SetColor(kFormColor);
  Label15.SetEnabled(false);

  GroupBox2.SetBounds(48, 16, 226, 7);
  GroupBox2.SetCaption("");
  GroupBox2.SetColor(kFormColor);

  const Font buttonFont = SansSerif(11, toolkit::kBlack);
  PrevPB.SetBounds(280, 9, 75, 25);
  PrevPB.SetCaption("<< Back");
  PrevPB.SetTag(0);
  PrevPB.SetEnabled(false);
  NextPB.SetBounds(368, 9, 75, 25);
  NextPB.SetCaption("Next >>");
  NextPB.SetTag(1);
  NextPB.SetDefault(true);
  ExitPB.SetBounds(470, 9, 75, 25);
  ExitPB.SetCaption("Exit");
  for (toolkit::Button* button : {&PrevPB, &NextPB, &ExitPB}) button->SetFont(buttonFont);
  SetTabOrders({&PrevPB, &NextPB, &ExitPB});
}

void TMainForm::WireEvents() {
  PrevPB.OnClick = [this](toolkit::Control& sender) { ChangePages(sender); };
  NextPB.OnClick = [this](toolkit::Control& sender) { ChangePages(sender); };
  ExitPB.OnClick = [this](toolkit::Control& sender) { ExitPBClick(sender); };
  lAccept.OnClick = [this](toolkit::Control& sender) { AcceptOrDecline(sender); };
  lDecline.OnClick = [this](toolkit::Control& sender) { AcceptOrDecline(sender); };
  fPath.OnChange = [this](toolkit::Control& sender) { fPathChange(sender); };
  PathPB.OnClick = [this](toolkit::Control& sender) { PathPBClick(sender); };
  OnShow = [this] { FormShow(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  OnDestroy = [this] { FormDestroy(); };
  MessageHandlers[kWmLocateMailProg] = [this](toolkit::Message& message) {
    LocateMailProg(message);
  };
}

}  // namespace qm::wizard
