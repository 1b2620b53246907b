/*
 * Plays a user and a message queue without a screen. Messages, plain actions and timed actions
 * wait in separate queues, which ProcessMessages drains by call number and RunLoop drains one
 * entry at a time. Entries leave their queue before they run, because handlers may post, queue or
 * process messages themselves. Showing and hiding are only recorded, for a test to inspect.
 */
#include "toolkit/headless/HeadlessBackend.h"

#include <algorithm>

#include "toolkit/Application.h"
#include "toolkit/StdControls.h"

namespace qm::toolkit {

void HeadlessBackend::ShowForm(Form& form) {
  application_ = &form.App();
  windows_.push_back({form.Name(), true});
  // The event log grows with each call, but a form is listed as shown just once.
  if (!IsShown(form)) shown_.push_back(&form);
}

void HeadlessBackend::HideForm(Form& form) {
  windows_.push_back({form.Name(), false});
  std::erase(shown_, &form);
}

bool HeadlessBackend::IsShown(const Form& form) const {
  return std::find(shown_.begin(), shown_.end(), &form) != shown_.end();
}

void HeadlessBackend::PostMessage(Form& form, const Message& message) {
  application_ = &form.App();
  messages_.push_back({&form, message});
}

void HeadlessBackend::ForgetForm(Form& form) {
  // Queued messages hold a plain pointer to the form, and its destructor calls this; an entry left
  // behind would be delivered to a dead object.
  std::erase_if(messages_, [&form](const Posted& posted) { return posted.form == &form; });
  std::erase(shown_, &form);
}

void HeadlessBackend::SetCursor(Cursor cursor) { cursor_ = cursor; }

void HeadlessBackend::QueueUserAction(std::function<void()> action) {
  actions_.push_back(std::move(action));
}

void HeadlessBackend::QueueUserActionAt(int nthProcessMessagesCall, std::function<void()> action) {
  // After 3 calls, an argument of 2 is due at call 5; zero or less counts as 1, the next call.
  timedActions_.push_back({calls_ + std::max(1, nthProcessMessagesCall), std::move(action)});
}

bool HeadlessBackend::Type(Edit& edit, const std::string& text) { return edit.UserSetText(text); }

void HeadlessBackend::PressClose(Form& form) {
  RunAction([&form] { form.SystemClose(); });
}

void HeadlessBackend::RunAction(const std::function<void()>& action) {
  if (application_ != nullptr) {
    application_->Dispatch(action);
  } else {
    action();
  }
}

void HeadlessBackend::DeliverFront() {
  Posted posted = messages_.front();
  messages_.pop_front();
  posted.form->Dispatch(posted.message);
}

bool HeadlessBackend::RunNextTimedAction() {
  if (timedActions_.empty()) return false;
  // The earliest due, first queued among equals.
  const auto next = std::min_element(
      timedActions_.begin(), timedActions_.end(),
      [](const TimedAction& a, const TimedAction& b) { return a.dueCall < b.dueCall; });
  // Moved out first, since erasing destroys the entry that next points to.
  const std::function<void()> action = std::move(next->action);
  timedActions_.erase(next);
  RunAction(action);
  return true;
}

void HeadlessBackend::ProcessMessages() {
  // Kept in a local, because a nested ProcessMessages raises calls_ further.
  const int call = ++calls_;
  // Only what was pending on entry: a handler that posts again waits for the next call.
  for (std::size_t pending = messages_.size(); pending > 0 && !messages_.empty(); --pending) {
    // The queue may shrink by more than one per round, when a handler processes messages itself or
    // destroys a form; hence the second test in the loop.
    DeliverFront();
  }
  // Taken from the queues before running: an action may itself process messages.
  std::vector<std::function<void()>> due;
  for (auto it = timedActions_.begin(); it != timedActions_.end();) {
    if (it->dueCall <= call) {
      due.push_back(std::move(it->action));
      it = timedActions_.erase(it);
    } else {
      ++it;
    }
  }
  // The plain queue stands still on a call that has timed actions due.
  if (due.empty() && !actions_.empty()) {
    due.push_back(std::move(actions_.front()));
    actions_.pop_front();
  }
  for (const auto& action : due) RunAction(action);
}

void HeadlessBackend::WaitForMessages(std::uint32_t ms) {
  if (!messages_.empty() || !actions_.empty()) return;
  // An action due at the next call is waiting as well.
  for (const TimedAction& timed : timedActions_) {
    // With calls_ at 4, an action due at 5 ends the wait here, while one due at 6 does not.
    if (timed.dueCall <= calls_ + 1) return;
  }
  ++waits_;
  if (OnWait) OnWait(ms);
}

void HeadlessBackend::RunLoop(Form& form) {
  application_ = &form.App();
  while (!form.Closed() && !form.App().Terminated()) {
    if (!messages_.empty()) {
      DeliverFront();
    } else if (!actions_.empty()) {
      // Timed actions come last and run here whatever their due call, as the loop does not advance
      // calls_.
      const std::function<void()> action = std::move(actions_.front());
      actions_.pop_front();
      RunAction(action);
    } else if (!RunNextTimedAction()) {
      return;
    }
  }
}

}  // namespace qm::toolkit
