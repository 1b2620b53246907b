#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "toolkit/Control.h"

namespace qm::toolkit {

class Application;

struct Message {
  unsigned msg = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

constexpr std::uint32_t kWsPopup = 0x80000000u;
constexpr std::uint32_t kWsCaption = 0x00C00000u;
constexpr std::uint32_t kWsSysMenu = 0x00080000u;
constexpr std::uint32_t kWsDlgFrame = 0x00400000u;
constexpr std::uint32_t kWsBorder = 0x00800000u;
constexpr std::uint32_t kWsClipChildren = 0x02000000u;
constexpr std::uint32_t kWsMinimizeBox = 0x00020000u;
constexpr std::uint32_t kWsExDlgModalFrame = 0x00000001u;

struct CreateParamsData {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::string caption;
};

// A top-level window. Client size is the control's bounds' width and height.
class Form : public Control {
 public:
  explicit Form(Application& application, std::string name);
  ~Form() override;

  Application& App() const { return application_; }

  // The window parameters of a dialog-style form; a form may change them before creation.
  virtual void CreateParams(CreateParamsData& params);

  std::function<void()> OnShow;
  // Sets canClose to false to refuse the close.
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void()> OnDestroy;
  std::map<unsigned, std::function<void(Message&)>> MessageHandlers;

  void Show();
  // Asks the close query and, when allowed, closes the window (the application's main form
  // ending the message loop).
  void Close();
  // The system's close command (Alt+F4): the same as Close, never asked anything else.
  void SystemClose() { Close(); }
  bool Closed() const { return closed_; }
  bool Showing() const { return showing_; }

  // Queues a message for the form's own window.
  void PostMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
  // Delivers a message to its handler; called by the back end.
  void Dispatch(Message& message);

  // Enter: presses the default button when it can take the focus.
  bool PressEnter();
  // Escape: nothing reacts to it on a wizard form.
  bool PressEscape() { return false; }

  // Runs OnDestroy once; the application calls it when the window is destroyed.
  void Destroy();

 private:
  Application& application_;
  bool closed_ = false;
  bool showing_ = false;
  bool destroyed_ = false;
};

}  // namespace qm::toolkit
