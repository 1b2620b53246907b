/*
 * Runs a form's life from showing to destruction, leaving the window work to the application's
 * back end. OnShow, OnDestroy and message handlers go through the application's Dispatch, while
 * the close query is called directly so that its errors reach the caller. Flags for shown, closed
 * and destroyed decide which steps still apply.
 */
#include "toolkit/Form.h"

#include "toolkit/Application.h"
#include "toolkit/Backend.h"
#include "toolkit/StdControls.h"

namespace qm::toolkit {

namespace {

// Searches depth first, a parent before its children, and stops at the first match. Whether that
// button can act is left to PressEnter, which then tries no other.
Button* FindDefaultButton(Control& root) {
  if (root.Kind() == ControlKind::Button && static_cast<Button&>(root).Default()) {
    return static_cast<Button*>(&root);
  }
  for (Control* child : root.Children()) {
    if (Button* found = FindDefaultButton(*child)) return found;
  }
  return nullptr;
}

}  // namespace

Form::Form(Application& application, std::string name)
    : Control(nullptr, std::move(name), ControlKind::Form), application_(application) {}

Form::~Form() { application_.GetBackend().ForgetForm(*this); }

void Form::CreateParams(CreateParamsData& params) {
  params.style = kWsCaption | kWsSysMenu | kWsClipChildren;
  params.exStyle = kWsExDlgModalFrame;
  params.caption = Caption();
}

void Form::Show() {
  application_.GetBackend().ShowForm(*this);
  showing_ = true;
  // Reset before OnShow runs, so that a Close from inside the handler takes effect.
  closed_ = false;
  if (OnShow) application_.Dispatch(OnShow);
}

void Form::Close() {
  if (closed_) return;
  // An error in the close query propagates to whoever asked for the close: the close is off.
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  if (!canClose) return;
  if (showing_) application_.GetBackend().HideForm(*this);
  showing_ = false;
  closed_ = true;
}

void Form::PostMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  application_.GetBackend().PostMessage(*this, Message{msg, wParam, lParam});
}

void Form::Dispatch(Message& message) {
  const auto handler = MessageHandlers.find(message.msg);
  if (handler == MessageHandlers.end()) return;
  // Copied: the handler may replace its own entry while it runs.
  const auto run = handler->second;
  // Both captures are references, so this relies on Dispatch running the lambda before it returns.
  application_.Dispatch([&run, &message] { run(message); });
}

bool Form::PressEnter() {
  Button* button = FindDefaultButton(*this);
  if (button == nullptr || !button->CanTakeUserAction()) return false;
  return button->UserClick();
}

void Form::Destroy() {
  if (destroyed_) return;
  // Set first, so that a Destroy reached from within OnDestroy returns at once.
  destroyed_ = true;
  if (OnDestroy) application_.Dispatch(OnDestroy);
}

}  // namespace qm::toolkit
