#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Backend.h"

namespace qm::toolkit {

class Application;
class Button;
class Edit;

// A back end that renders nothing. Posted messages wait in a queue; a test queues what the user
// does and when, and the queue is played where a real user's input would be taken: in
// ProcessMessages and in the message loop. Every user action runs through the application's
// Dispatch and is refused on a control that cannot take it, as on the screen.
class HeadlessBackend : public Backend {
 public:
  struct WindowEvent {
    std::string form;
    bool shown = false;
  };

  void ShowForm(Form& form) override;
  void HideForm(Form& form) override;
  void PostMessage(Form& form, const Message& message) override;
  // Delivers the messages that were pending when called, then the user actions queued for this
  // very call or, when there are none, the first of the plain queue.
  void ProcessMessages() override;
  // Returns at once when a message or a user action is waiting. Otherwise nothing could come
  // in the meantime: the time passes at once, through OnWait (a test moves its simulated clock
  // on by ms there), and the wait returns.
  void WaitForMessages(std::uint32_t ms) override;
  std::function<void(std::uint32_t ms)> OnWait;
  // Delivers messages and queued actions, one at a time, until the form is closed, the
  // application terminates or nothing is left: it never waits for input that cannot come.
  void RunLoop(Form& form) override;
  void SetCursor(Cursor cursor) override;
  void ForgetForm(Form& form) override;

  // Errors of queued actions are shown by this application; forms attach theirs when shown or
  // when they post a message.
  void Attach(Application& application) { application_ = &application; }

  // Runs at the next ProcessMessages call, one per call, first in first out; the message loop
  // also runs them when nothing else is pending.
  void QueueUserAction(std::function<void()> action);
  // Runs at the n-th ProcessMessages call from now (1 is the next call).
  void QueueUserActionAt(int nthProcessMessagesCall, std::function<void()> action);
  std::size_t PendingUserActions() const { return actions_.size() + timedActions_.size(); }
  std::size_t PendingMessages() const { return messages_.size(); }
  // Waits that slept, having found nothing to handle.
  int Waits() const { return waits_; }

  // What a user does, at once; false when refused.
  static bool Click(Control& control) { return control.UserClick(); }
  static bool Type(Edit& edit, const std::string& text);
  static bool PressEnter(Form& form) { return form.PressEnter(); }
  // The system's close command, as a user action.
  void PressClose(Form& form);

  Cursor CurrentCursor() const { return cursor_; }
  const std::vector<WindowEvent>& WindowEvents() const { return windows_; }
  bool IsShown(const Form& form) const;

 private:
  struct Posted {
    Form* form;
    Message message;
  };
  struct TimedAction {
    int dueCall;
    std::function<void()> action;
  };

  void RunAction(const std::function<void()>& action);
  void DeliverFront();
  bool RunNextTimedAction();

  Application* application_ = nullptr;
  std::deque<Posted> messages_;
  std::deque<std::function<void()>> actions_;
  std::vector<TimedAction> timedActions_;
  int calls_ = 0;
  int waits_ = 0;
  Cursor cursor_ = Cursor::Default;
  std::vector<WindowEvent> windows_;
  std::vector<const Form*> shown_;
};

}  // namespace qm::toolkit
