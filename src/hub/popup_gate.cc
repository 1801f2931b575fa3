/*
 * Decides for each popup whether it is shown now, closed, or queued. The busy state (profile
 * active or full screen) and the executor sit under state_mutex_, and the queue sits under
 * queue_mutex_; Show takes them in that order. A setter that leaves the user free posts
 * DrainPostponed to the attached executor, and the drain shows queued popups one at a time. Stop
 * closes everything queued and makes later shows close their popup at once, until Reset.
 */
#include "hub/popup_gate.h"

#include "common/logging.h"
#include "common/work_items.h"
#include "hub/notifications.h"

namespace hub {

void PopupGate::AttachExecutor(ISerialExecutor* executor) {
  common::MutexLock state(state_mutex_);
  executor_ = executor;
}

ISerialExecutor* PopupGate::DetachExecutor() {
  common::MutexLock state(state_mutex_);
  // Clearing the pointer under the lock means no later state change can post a drain to the
  // returned executor.
  return std::exchange(executor_, nullptr);
}

uint32_t PopupGate::Show(popup::Handle* handle, uint32_t mode) {
  if (handle == nullptr) {
    logging::LogError(u"CBrenwick::ShowNotification", u"No popup handle");
    return kShowDiscarded;
  }
  // The stop flag is checked before any lock is taken, so after Stop every request closes its
  // popup and never touches the queue that Stop emptied.
  if (stopping_.load() != 0) {
    controller_->Close(handle);
    return kShowDiscarded;
  }
  common::MutexLock state(state_mutex_);
  // A popup is shown now when the user is free, or when the mode is neither postpone nor discard,
  // whatever the busy state. The state lock is released before the controller is called.
  if (!BusyLocked() || (mode != kShowPostponeWhileBusy && mode != kShowDiscardWhileBusy)) {
    state.Unlock();
    controller_->Show(handle, popup::kShowDefault);
    return kShowShown;
  }
  if (mode == kShowDiscardWhileBusy) {
    controller_->Close(handle);
    return kShowDiscarded;
  }
  common::MutexLock queue(queue_mutex_);
  // When the queue is full at kMaxPostponed (20), the oldest popup is closed and dropped. The 21st
  // arrival therefore evicts the first.
  if (postponed_.size() >= kMaxPostponed) {
    controller_->Close(postponed_.front().get());
    postponed_.pop_front();  // gives back the reference the queue took
  }
  postponed_.emplace_back(controller_, handle);
  return kShowPostponed;
}

void PopupGate::SetProfileActive(bool active) {
  common::MutexLock state(state_mutex_);
  profile_active_ = active;
  RequestDrainLocked();
}

void PopupGate::SetFullScreen(bool full_screen) {
  common::MutexLock state(state_mutex_);
  full_screen_ = full_screen;
  RequestDrainLocked();
}

void PopupGate::RequestDrainLocked() {
  // There is no drain while the other flag still keeps the user busy, or while no executor is
  // attached.
  if (BusyLocked() || executor_ == nullptr) return;
  if (const uint32_t code = qv::framework::post(*executor_, u"ShowPostponedNotifications",
                                                qv::framework::make_task(this, &PopupGate::DrainPostponed))) {
    // The postponed popups wait for the next change of state that leaves the user free.
    logging::LogError(u"CBrenwick::ShowPostponedNotifications", u"Failed to post the task, err: ", code);
  }
}

void PopupGate::Stop() {
  stopping_.store(1);
  common::MutexLock queue(queue_mutex_);
  while (!postponed_.empty()) {
    controller_->Close(postponed_.front().get());
    postponed_.pop_front();
  }
}

void PopupGate::Reset() {
  common::MutexLock state(state_mutex_);
  profile_active_ = false;
  full_screen_ = false;
  stopping_.store(0);
}

void PopupGate::DrainPostponed() {
  const logging::tracer trace(u"CBrenwick::_ShowPostponedNotificationsThread");
  for (;;) {
    // Each pass checks stopping and busy again before showing one popup, so a change during the
    // drain halts it after the current popup. The state lock is released before the queue lock is
    // taken.
    if (stopping_.load() != 0) return;
    {
      common::MutexLock state(state_mutex_);
      if (BusyLocked()) return;
    }
    common::MutexLock queue(queue_mutex_);
    if (postponed_.empty()) return;
    controller_->Show(postponed_.front().get(), popup::kShowDefault);
    postponed_.pop_front();
  }
}

}  // namespace hub
