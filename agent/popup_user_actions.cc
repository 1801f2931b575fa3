// The popup controller acting as the user: clicks, hovering, expiry, and the dialog thread.

#include "agent/callback_lane.h"
#include "agent/popup_controller.h"
#include "agent/popup_record.h"
#include "agent/text.h"
#include "agent/timeline.h"

namespace agent {

// Runs the callback against the handler of the record's own page. It answers `nullopt` when the
// record is closing or the controller is shutting down. It answers 0, without calling anything,
// when there is no page or the page has no handler. While the callback runs, `callback_on` names
// the calling thread. Afterwards it is cleared, `NoteIfOverLocked` runs, and waiters on `changed_`
// are woken.
std::optional<int> PopupController::CallHandler(PopupRecord& record, const Callback& callback) {
  popup::EventHandler* handler = nullptr;
  {
    common::MutexLock lock(mutex_);
    if (record.closing || shutting_down_) return std::nullopt;
    const PopupPage* page = record.OwnPage();
    handler = page != nullptr ? page->handler : nullptr;
    if (handler == nullptr) return 0;
    record.callback_on = std::this_thread::get_id();
  }
  // The handler is called without `mutex_` held, so its own work does not run under the
  // controller's lock.
  const int result = callback(*handler);
  {
    common::MutexLock lock(mutex_);
    record.callback_on = {};
    NoteIfOverLocked(record);
  }
  changed_.NotifyAll();
  return result;
}

// Logs the action and runs `prepare` under the lock, then calls the handler. If `take_down` is not
// empty and `TakeDownLocked` reports the popup taken down, the popup is ended on the lane outside
// the lock. It answers `nullopt` for a popup that is not visible, is closing, or belongs to a
// controller that is shutting down.
std::optional<int> PopupController::Perform(const Record& record, std::u16string action, const Callback& callback,
                                            std::u16string take_down, const Prepare& prepare) {
  {
    common::MutexLock lock(mutex_);
    if (!record->Visible() || record->closing || shutting_down_) return std::nullopt;
    timeline_.Append(TimelineKind::kUserAction, action + u" on " + Describe(*record),
                     {record->number, {{"action", ToUtf8(action)}}});
    // `prepare` runs under the same lock as the visibility check above, so its changes are in
    // place before the handler is called.
    if (prepare) prepare(*record);
  }
  const std::optional<int> result = CallHandler(*record, callback);
  // An empty `take_down`, as the mouse actions pass, leaves the popup up whatever the handler
  // answered.
  if (!result || take_down.empty()) return result;
  bool taken_down = false;
  {
    common::MutexLock lock(mutex_);
    taken_down = TakeDownLocked(*record, std::move(take_down));
  }
  if (taken_down) EndOnLane(record, true);
  return result;
}

// Refuses unknown popups and dialog popups with `nullopt`; those go through `Expire` and
// `CloseDialog` instead. `Perform` runs through `lane_->Call` and fills `result` by reference, and
// `result` is returned once `Call` has returned.
std::optional<int> PopupController::Act(PopupNumber popup, std::u16string action, const Callback& callback,
                                        std::u16string take_down, const Prepare& prepare) {
  Record record;
  {
    common::MutexLock lock(mutex_);
    record = FindLocked(popup);
    if (!record || record->dialog != nullptr) return std::nullopt;
  }
  std::optional<int> result;
  lane_->Call([&] { result = Perform(record, std::move(action), callback, std::move(take_down), prepare); });
  return result;
}

std::optional<int> PopupController::ClickButton(PopupNumber popup, uint32_t button) {
  // For button 3, this logs `clicked button 3` and takes the popup down with the reason `button 3
  // clicked`.
  return Act(
      popup, u"clicked button " + Decimal(button),
      [button](popup::EventHandler& handler) { return handler.OnButtonClicked(button); },
      u"button " + Decimal(button) + u" clicked");
}

std::optional<int> PopupController::ClickLink(PopupNumber popup) {
  return Act(
      popup, u"clicked the link", [](popup::EventHandler& handler) { return handler.OnLinkClicked(); },
      u"link clicked");
}

std::optional<int> PopupController::ClickClose(PopupNumber popup) {
  return Act(
      popup, u"clicked close", [](popup::EventHandler& handler) { return handler.OnCloseClicked(); }, u"close clicked");
}

// A visible dialog has `OnExpired` called on the lane and answers 0, since that call gives no
// result. A dialog that is no longer visible answers `nullopt`. Any other popup goes through
// `Act`, whose `Perform` checks visibility.
std::optional<int> PopupController::Expire(PopupNumber popup) {
  popup::DialogController* dialog = nullptr;
  {
    common::MutexLock lock(mutex_);
    const Record record = FindLocked(popup);
    if (!record) return std::nullopt;
    if (record->dialog != nullptr) {
      if (!record->Visible()) return std::nullopt;
      timeline_.Append(TimelineKind::kUserAction, u"let " + Describe(*record) + u" expire",
                       {record->number, {{"action", "let it expire"}}});
      dialog = record->dialog;
    }
  }
  if (dialog != nullptr) {
    lane_->Call([dialog] { dialog->OnExpired(); });
    return 0;
  }
  return Act(
      popup, u"let it expire", [](popup::EventHandler& handler) { return handler.OnExpired(); }, u"expired");
}

std::optional<int> PopupController::MouseEnter(PopupNumber popup) {
  return Act(
      popup, u"moved the mouse in", [](popup::EventHandler& handler) { return handler.OnMouseEnter(); }, u"",
      [this](PopupRecord& record) NO_THREAD_SAFETY_ANALYSIS {  // Perform holds mutex_ while preparing
        record.mouse_over = true;
        ++record.expiry_generation;  // no expiry while the mouse is over it
        // `Cancel` covers a timer that has not fired yet. The generation bump above covers a timer
        // that already fired, because both of its stages compare the generation first.
        if (record.expiry != 0) scheduler_.Cancel(std::exchange(record.expiry, 0));
      });
}

std::optional<int> PopupController::MouseLeave(PopupNumber popup) {
  return Act(
      popup, u"moved the mouse out", [](popup::EventHandler& handler) { return handler.OnMouseLeave(); }, u"",
      [this](PopupRecord& record) NO_THREAD_SAFETY_ANALYSIS {  // Perform holds mutex_ while preparing
        record.mouse_over = false;
        // The time-out starts again when the mouse leaves.
        if (const PopupPage* page = record.OwnPage(); page != nullptr && page->view.timeout_s.value_or(0) > 0) {
          StartExpiryLocked(record, *page->view.timeout_s);
        }
      });
}

// Expiry runs in two stages. The scheduler timer checks the generation and clears `expiry`, then
// posts to the lane. On the lane, the generation, visibility, `mouse_over` and shutdown are
// checked again, since any of them can change in between. `self` keeps the record alive until both
// stages have run.
void PopupController::StartExpiryLocked(PopupRecord& record, uint32_t seconds) {
  if (record.expiry != 0) scheduler_.Cancel(record.expiry);
  // Any later start or `MouseEnter` raises the generation, so this timer becomes a no-op. For
  // example, if 4 is captured here and the mouse then enters, the generation becomes 5, and the
  // timer sees 5 != 4 and returns.
  const uint64_t generation = ++record.expiry_generation;
  const Record self = record.shared_from_this();
  // The product is taken in 64 bits. A time-out of 5,000,000 s gives 5,000,000,000 ms, which would
  // not fit in 32 bits.
  record.expiry = scheduler_.Schedule(int64_t{seconds} * 1000, [this, self, generation, seconds] {
    {
      common::MutexLock lock(mutex_);
      if (self->expiry_generation != generation) return;
      self->expiry = 0;
    }
    lane_->Post([this, self, generation, seconds] {
      popup::DialogController* dialog = nullptr;
      {
        common::MutexLock lock(mutex_);
        if (self->expiry_generation != generation || !self->Visible() || self->mouse_over || shutting_down_) return;
        dialog = self->dialog;
        if (dialog != nullptr) {
          timeline_.Append(TimelineKind::kUserAction, Describe(*self) + u" expired after " + Decimal(seconds) + u" s",
                           {self->number, {{"action", "expired"}, {"after_s", seconds}}});
        }
      }
      if (dialog != nullptr) {
        dialog->OnExpired();
        return;
      }
      Perform(
          self, u"expired after " + Decimal(seconds) + u" s",
          [](popup::EventHandler& handler) { return handler.OnExpired(); }, u"expired");
    });
  });
}

// --- Dialogs ---

void PopupController::RunDialog(const Record& record) {
  {
    common::MutexLock lock(mutex_);
    // A popup that is already down, or a controller that is shutting down, never shows the dialog.
    // `modal_started` tells `CloseDialog` to close the running dialog through the dialog itself.
    if (!record->Visible() || shutting_down_) return;
    record->modal_started = true;
    if (record->display_time_s.value_or(0) > 0) StartExpiryLocked(*record, *record->display_time_s);
  }
  // `DoModal` blocks with `mutex_` released, so `CloseDialog`, expiry and waiters can act while it
  // runs.
  const bool ok = record->dialog->DoModal();
  {
    common::MutexLock lock(mutex_);
    record->modal_returned = true;
    // Posted before waiters wake, so that a drain after WaitForDialog sees the popup's end.
    if (TakeDownLocked(*record, ok ? u"the dialog closed" : u"DoModal failed")) {
      lane_->Post([this, record] { EndOnLane(record, true); });
    } else {
      DropReferenceLocked(*record);  // closed meanwhile: only the release may be left
    }
  }
  changed_.NotifyAll();
}

// Answers false for an unknown popup or one without a dialog. A visible dialog that has started is
// closed through `Close` on the lane. One not yet started is closed directly under the lock.
// Either way, the call then waits as `WaitForDialog` does.
bool PopupController::CloseDialog(PopupNumber popup, std::chrono::milliseconds timeout) {
  popup::DialogController* running = nullptr;
  {
    common::MutexLock lock(mutex_);
    const Record record = FindLocked(popup);
    if (!record || record->dialog == nullptr) return false;
    if (record->Visible()) {
      timeline_.Append(TimelineKind::kUserAction, u"closed " + Describe(*record),
                       {record->number, {{"action", "closed"}}});
      if (record->modal_started) {
        running = record->dialog;
      } else {
        CloseLocked(*record, u"closed by the user");
      }
    }
  }
  if (running != nullptr) lane_->Call([running] { running->Close(); });
  return WaitForDialog(popup, timeout);
}

// Waits on `changed_` until `DoModal` has returned or the popup is no longer visible, and answers
// true when either holds. At the deadline it answers whichever holds at that moment, so a timeout
// of 0 ms with the dialog still up answers false.
bool PopupController::WaitForDialog(PopupNumber popup, std::chrono::milliseconds timeout) {
  common::MutexLock lock(mutex_);
  const Record record = FindLocked(popup);
  if (!record || record->dialog == nullptr) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!record->modal_returned && record->Visible()) {
    if (!changed_.WaitUntil(lock, deadline)) return record->modal_returned || !record->Visible();
  }
  return true;
}

}  // namespace agent
