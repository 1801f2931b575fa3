// The popup controller acting as the user: clicks, hovering, expiry, and the dialog thread.

#include "agent/callback_lane.h"
#include "agent/popup_controller.h"
#include "agent/popup_record.h"
#include "agent/text.h"
#include "agent/timeline.h"

namespace agent {

std::optional<int> PopupController::CallHandler(PopupRecord& record, const Callback& callback) {
  popup::EventHandler* handler = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (record.closing || shutting_down_) return std::nullopt;
    const PopupPage* page = record.OwnPage();
    handler = page != nullptr ? page->handler : nullptr;
    if (handler == nullptr) return 0;
    record.callback_on = std::this_thread::get_id();
  }
  const int result = callback(*handler);
  {
    std::lock_guard lock(mutex_);
    record.callback_on = {};
  }
  changed_.notify_all();
  return result;
}

std::optional<int> PopupController::Perform(PopupRecord& record, std::u16string action, const Callback& callback,
                                            std::u16string take_down, const Prepare& prepare) {
  {
    std::lock_guard lock(mutex_);
    if (!record.Visible() || record.closing || shutting_down_) return std::nullopt;
    timeline_.Append(TimelineKind::kUserAction, action + u" on " + Describe(record));
    if (prepare) prepare(record);
  }
  const std::optional<int> result = CallHandler(record, callback);
  if (!result || take_down.empty()) return result;
  bool taken_down = false;
  {
    std::lock_guard lock(mutex_);
    taken_down = TakeDownLocked(record, std::move(take_down));
  }
  if (taken_down) EndOnLane(record, true);
  return result;
}

std::optional<int> PopupController::Act(size_t shown, std::u16string action, const Callback& callback,
                                        std::u16string take_down, const Prepare& prepare) {
  PopupRecord* record = nullptr;
  {
    std::lock_guard lock(mutex_);
    record = ShownLocked(shown);
    if (record == nullptr || record->dialog != nullptr) return std::nullopt;
  }
  std::optional<int> result;
  lane_->Call([&] { result = Perform(*record, std::move(action), callback, std::move(take_down), prepare); });
  return result;
}

std::optional<int> PopupController::ClickButton(size_t shown, uint32_t button) {
  return Act(
      shown, u"clicked button " + Decimal(button),
      [button](popup::EventHandler& handler) { return handler.OnButtonClicked(button); },
      u"button " + Decimal(button) + u" clicked");
}

std::optional<int> PopupController::ClickLink(size_t shown) {
  return Act(
      shown, u"clicked the link", [](popup::EventHandler& handler) { return handler.OnLinkClicked(); },
      u"link clicked");
}

std::optional<int> PopupController::ClickClose(size_t shown) {
  return Act(
      shown, u"clicked close", [](popup::EventHandler& handler) { return handler.OnCloseClicked(); }, u"close clicked");
}

std::optional<int> PopupController::Expire(size_t shown) {
  popup::DialogController* dialog = nullptr;
  {
    std::lock_guard lock(mutex_);
    PopupRecord* record = ShownLocked(shown);
    if (record == nullptr) return std::nullopt;
    if (record->dialog != nullptr) {
      if (!record->Visible()) return std::nullopt;
      timeline_.Append(TimelineKind::kUserAction, u"let " + Describe(*record) + u" expire");
      dialog = record->dialog;
    }
  }
  if (dialog != nullptr) {
    lane_->Call([dialog] { dialog->OnExpired(); });
    return 0;
  }
  return Act(
      shown, u"let it expire", [](popup::EventHandler& handler) { return handler.OnExpired(); }, u"expired");
}

std::optional<int> PopupController::MouseEnter(size_t shown) {
  return Act(
      shown, u"moved the mouse in", [](popup::EventHandler& handler) { return handler.OnMouseEnter(); }, u"",
      [this](PopupRecord& record) {
        record.mouse_over = true;
        ++record.expiry_generation;  // no expiry while the mouse is over it
        if (record.expiry != 0) scheduler_.Cancel(std::exchange(record.expiry, 0));
      });
}

std::optional<int> PopupController::MouseLeave(size_t shown) {
  return Act(
      shown, u"moved the mouse out", [](popup::EventHandler& handler) { return handler.OnMouseLeave(); }, u"",
      [this](PopupRecord& record) {
        record.mouse_over = false;
        // The time-out starts again when the mouse leaves.
        if (const PopupPage* page = record.OwnPage(); page != nullptr && page->view.timeout_s.value_or(0) > 0) {
          StartExpiryLocked(record, *page->view.timeout_s);
        }
      });
}

void PopupController::StartExpiryLocked(PopupRecord& record, uint32_t seconds) {
  if (record.expiry != 0) scheduler_.Cancel(record.expiry);
  const uint64_t generation = ++record.expiry_generation;
  record.expiry = scheduler_.Schedule(int64_t{seconds} * 1000, [this, &record, generation, seconds] {
    {
      std::lock_guard lock(mutex_);
      if (record.expiry_generation != generation) return;
      record.expiry = 0;
    }
    lane_->Post([this, &record, generation, seconds] {
      popup::DialogController* dialog = nullptr;
      {
        std::lock_guard lock(mutex_);
        if (record.expiry_generation != generation || !record.Visible() || record.mouse_over || shutting_down_) return;
        dialog = record.dialog;
        if (dialog != nullptr) {
          timeline_.Append(TimelineKind::kUserAction, Describe(record) + u" expired after " + Decimal(seconds) + u" s");
        }
      }
      if (dialog != nullptr) {
        dialog->OnExpired();
        return;
      }
      Perform(
          record, u"expired after " + Decimal(seconds) + u" s",
          [](popup::EventHandler& handler) { return handler.OnExpired(); }, u"expired");
    });
  });
}

// --- Dialogs ---

void PopupController::RunDialog(PopupRecord& record) {
  {
    std::lock_guard lock(mutex_);
    if (!record.Visible() || shutting_down_) return;
    record.modal_started = true;
    if (record.display_time_s.value_or(0) > 0) StartExpiryLocked(record, *record.display_time_s);
  }
  const bool ok = record.dialog->DoModal();
  {
    std::lock_guard lock(mutex_);
    record.modal_returned = true;
    // Posted before waiters wake, so that a drain after WaitForDialog sees the popup's end.
    if (TakeDownLocked(record, ok ? u"the dialog closed" : u"DoModal failed")) {
      lane_->Post([this, &record] { EndOnLane(record, true); });
    } else {
      DropReferenceLocked(record);  // closed meanwhile: only the release may be left
    }
  }
  changed_.notify_all();
}

bool PopupController::CloseDialog(size_t shown, std::chrono::milliseconds timeout) {
  popup::DialogController* running = nullptr;
  {
    std::lock_guard lock(mutex_);
    PopupRecord* record = ShownLocked(shown);
    if (record == nullptr || record->dialog == nullptr) return false;
    if (record->Visible()) {
      timeline_.Append(TimelineKind::kUserAction, u"closed " + Describe(*record));
      if (record->modal_started) {
        running = record->dialog;
      } else {
        CloseLocked(*record, u"closed by the user");
      }
    }
  }
  if (running != nullptr) lane_->Call([running] { running->Close(); });
  return WaitForDialog(shown, timeout);
}

bool PopupController::WaitForDialog(size_t shown, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  PopupRecord* record = ShownLocked(shown);
  if (record == nullptr || record->dialog == nullptr) return false;
  return changed_.wait_for(lock, timeout, [record] { return record->modal_returned || !record->Visible(); });
}

}  // namespace agent
