#pragma once
// The hub's gate for popups: shows them at once while the user is free, and holds back, discards or
// forces them while a profile is active or an application runs full screen. Held-back popups wait in
// a queue of at most kMaxPostponed (oldest dropped first) and are shown in arrival order by one drain
// task on the hub's serial executor once the user is free again.

#include <atomic>
#include <cstdint>
#include <deque>

#include "common/mutex.h"
#include "common/popup_handle_holder.h"
#include "host/event_queue.h"
#include "host/popup_controller.h"

namespace hub {

class PopupGate {
 public:
  static constexpr size_t kMaxPostponed = 20;

  // Must precede any Show; the controller outlives the gate's use of it.
  void BindController(popup::PopupController* controller) { controller_ = controller; }
  // The executor the drain task runs on; the gate does not own it. Detach answers it for destruction.
  void AttachExecutor(ISerialExecutor* executor) EXCLUDES(state_mutex_);
  ISerialExecutor* DetachExecutor() EXCLUDES(state_mutex_);

  // ShowMode in, ShowResult out. Any thread; the caller holds no lock the product state observer or
  // the drain task could wait for.
  uint32_t Show(popup::Handle* handle, uint32_t mode) EXCLUDES(state_mutex_, queue_mutex_);

  // Product state changes; each one that leaves the user free asks for a drain.
  void SetProfileActive(bool active) EXCLUDES(state_mutex_);
  void SetFullScreen(bool full_screen) EXCLUDES(state_mutex_);

  // From now on every show request closes its popup; the postponed ones are closed and released.
  void Stop() EXCLUDES(queue_mutex_);
  // Back to a new gate's state, for a hub initialised again after UnInit: not stopping, the user free.
  // Called while no popup can be shown (no executor attached, no notifier running).
  void Reset() EXCLUDES(state_mutex_);

  // The drain task's body: shows postponed popups oldest first until the queue is empty, the user is
  // busy again or the gate stops.
  void DrainPostponed() EXCLUDES(state_mutex_, queue_mutex_);

 private:
  bool BusyLocked() const REQUIRES(state_mutex_) { return profile_active_ || full_screen_; }
  void RequestDrainLocked() REQUIRES(state_mutex_);

  popup::PopupController* controller_ = nullptr;
  std::atomic<uint32_t> stopping_{0};  // set by Stop, cleared by Reset, read without a lock

  // Lock order: state_mutex_ before queue_mutex_; the drain never holds both. The controller's show
  // and close, called under them, never wait for popup callbacks.
  common::Mutex state_mutex_ ACQUIRED_BEFORE(queue_mutex_);
  bool profile_active_ GUARDED_BY(state_mutex_) = false;
  bool full_screen_ GUARDED_BY(state_mutex_) = false;
  ISerialExecutor* executor_ GUARDED_BY(state_mutex_) = nullptr;

  common::Mutex queue_mutex_;
  std::deque<popup::handle_holder> postponed_ GUARDED_BY(queue_mutex_);
};

}  // namespace hub
