#include "detect/LocateMailProg.h"

#include "common/DetectionWindow.h"
#include "wizard/MainForm.h"

namespace qm::wizard {

// The window as the detection sees it: the Welcome page's busy indication and the buttons.
class TMainForm::DetectionWindowOfForm : public DetectionWindow {
 public:
  explicit DetectionWindowOfForm(TMainForm& form) : form_(form) {}

  void ProcessMessages() override { form_.App().ProcessMessages(); }
  void WaitForMessages(std::uint32_t ms) override { form_.App().WaitForMessages(ms); }
  bool Terminated() const override { return form_.App().Terminated(); }

  void ShowBusy() override {
    form_.Animate.SetVisible(true);
    form_.Animate.SetActive(true);
    form_.Label13.SetVisible(true);
  }
  void HideBusy() override {
    form_.Animate.SetVisible(false);
    form_.Animate.SetActive(false);
    form_.Label13.SetVisible(false);
  }
  void DisableButtons() override {
    form_.detection_ = Detection::Searching;
    form_.NextPB.SetEnabled(false);
    form_.ExitPB.SetEnabled(false);
  }
  void EnableButtons() override {
    form_.detection_ = Detection::Ended;
    form_.ExitPB.SetEnabled(true);
    form_.SetButtons();
  }
  void Close() override { form_.Close(); }
  bool Closed() const override { return form_.Closed(); }

 private:
  TMainForm& form_;
};

void TMainForm::LocateMailProg(toolkit::Message&) {
  // Only after a successful start, when the client list exists, and only once: the window is
  // shown once, and a second detection would close the mail program again.
  if (!MailClients || detection_ != Detection::NotRun) return;
  detection_ = Detection::Running;
  DetectionWindowOfForm window(*this);
  detect::LocateMailProg(machine_, State, *MailClients, window);
  // Ended without a search (the default client named the path), or by closing the window: the
  // page's own rules apply again. After a search, EnableButtons has applied them.
  if (detection_ == Detection::Running) {
    detection_ = Detection::Ended;
    if (!Closed()) SetButtons();
  }
}

}  // namespace qm::wizard
