#pragma once

#include <string>

#include "common/InstallWindow.h"
#include "platform/FileSystem.h"
#include "toolkit/Application.h"
#include "toolkit/ExtControls.h"

namespace qm::wizard {

// The installation's view of the wizard window: the Setup Progress page's bar, the licence
// page's view, and the application's message processing.
class FormInstallWindow : public InstallWindow {
 public:
  FormInstallWindow(toolkit::Application& application, toolkit::ProgressBar& bar,
                    toolkit::RichView& license, platform::FileSystem& files)
      : application_(application), bar_(bar), license_(license), files_(files) {}

  void ProcessMessages() override { application_.ProcessMessages(); }
  void WaitForMessages(std::uint32_t ms) override { application_.WaitForMessages(ms); }
  bool Terminated() const override { return application_.Terminated(); }
  void SetProgressMax(int max) override { bar_.SetRange(bar_.Min(), max); }
  void SetProgressPosition(int position) override { bar_.SetPosition(position); }
  void SaveLicense(const std::string& path) override;

 private:
  toolkit::Application& application_;
  toolkit::ProgressBar& bar_;
  toolkit::RichView& license_;
  platform::FileSystem& files_;
};

}  // namespace qm::wizard
