#include "tests/unit/wizard/WizardFixture.h"

#include <algorithm>

#include "datafile/TDataFile.h"
#include "platform/sim/SimFileSystem.h"
#include "tests/unit/unzip/TestZip.h"

namespace qm::wizard::test {

void MakeOutlookExpressTheDefaultClient(platform::sim::SimMachine& machine) {
  machine.registry.DeleteTree(platform::RootKey::LocalMachine, kMailClientsKey);
  machine.SetString(platform::RootKey::LocalMachine, kMailClientsKey, "", "Outlook Express");
  machine.SetString(platform::RootKey::LocalMachine, kOutlookExpressClientKey, "",
                    "Outlook Express");
  machine.SetString(platform::RootKey::LocalMachine, kOutlookExpressClientKey, "DLLPath",
                    "C:\\Program Files\\Outlook Express\\msoe.dll");
  machine.files.SeedFile(kOutlookExpressExe, "MZ");
}

Bytes AppArchive() {
  return unzip::test::BuildZip(
             {{"Quillmark.Exe", ToBytes("MZ program")}, {"ReadMe.txt", ToBytes("Read me.\r\n")}})
      .bytes;
}

Package Package::Full() {
  Package package;
  package.SetRaw("Application", AppArchive())
      .Set("AppName", "Velko Quillmark")
      .Set("Version", "2.1")
      .Set("Comments", "Mail notes")
      .Set("Support", "http://support.example/")
      .Set("MailProg", kOutlookExpress)
      .SetRaw("License", ToBytes("{\\rtf1 Licence}"))
      .SetRaw("Icon", MakeBitmap(32, 32))
      .SetRaw("OELogo", MakeBitmap(48, 48));
  return package;
}

Package& Package::Set(const std::string& ident, const std::string& text) {
  Remove(ident);
  records.push_back({ident, ToBytes(text), true});
  return *this;
}

Package& Package::SetRaw(const std::string& ident, Bytes bytes) {
  Remove(ident);
  records.push_back({ident, std::move(bytes), false});
  return *this;
}

Package& Package::Remove(const std::string& ident) {
  records.erase(std::remove_if(records.begin(), records.end(),
                               [&](const Record& r) { return r.ident == ident; }),
                records.end());
  return *this;
}

Bytes Package::Build() const {
  platform::sim::SimFileSystem scratch;
  scratch.AddDrive('C', platform::DriveType::Fixed);
  const std::string path = "C:\\package.000";
  {
    datafile::TDataFile container(scratch, path);
    for (const Record& record : records) {
      if (record.text) {
        container.WriteString("Setup", record.ident,
                              std::string(record.bytes.begin(), record.bytes.end()));
      } else {
        platform::MemoryStream payload(record.bytes);
        container.WriteStream("Setup", record.ident, payload);
      }
    }
  }
  const auto stream = scratch.OpenFile(path, platform::FileOpen::Read);
  Bytes bytes(static_cast<std::size_t>(stream->Size()));
  stream->SetPosition(0);
  if (!bytes.empty()) stream->Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

WizardTest::WizardTest() {
  backend.Attach(app);
  // A wait for messages costs no time: the simulated clock moves on by the wait.
  backend.OnWait = [this](std::uint32_t ms) { sim.system.AdvanceTicks(ms); };
  sim.system.SetResource(kSidePictureResource, MakeBitmap(150, 313));
  MakeOutlookExpressTheDefaultClient(sim);
}

RecordingForm& WizardTest::Start() { return Start(package); }

RecordingForm& WizardTest::Start(const Package& built) {
  sim.system.SetResource(kPackageResourceName, built.Build());
  form = std::make_unique<RecordingForm>(app, sim.Get());
  return *form;
}

void WizardTest::Run() { RunMainForm(app, *form); }

bool WizardTest::Press(toolkit::Control& control) {
  bool taken = false;
  app.Dispatch([&] { taken = toolkit::HeadlessBackend::Click(control); });
  return taken;
}

bool WizardTest::Type(toolkit::Edit& edit, const std::string& text) {
  bool taken = false;
  app.Dispatch([&] { taken = toolkit::HeadlessBackend::Type(edit, text); });
  return taken;
}

void WizardTest::WalkToLocations() {
  ASSERT_TRUE(Press(form->NextPB));
  ASSERT_TRUE(Press(form->lAccept));
  ASSERT_TRUE(Press(form->NextPB));
  ASSERT_EQ(form->PageIndex, 2);
}

void WizardTest::WalkToThankYou() {
  WalkToLocations();
  ASSERT_TRUE(Press(form->NextPB));
  ASSERT_EQ(form->PageIndex, 4);
}

}  // namespace qm::wizard::test
