#pragma once
// Owns one event-queue timer (or posted handle) and ends it when emptied.

#include <cstdint>
#include <utility>
#include <vector>

#include "common/work_items.h"
#include "host/event_queue.h"

namespace qv::framework {

class timer_holder {
 public:
  timer_holder() = default;
  timer_holder(IEventQueue* queue, EqHandle handle) : queue_(queue), handle_(handle) {}
  timer_holder(timer_holder&& other) noexcept
      : queue_(std::exchange(other.queue_, nullptr)), handle_(std::exchange(other.handle_, 0)) {}
  // Ends the timer held here before taking the other one.
  timer_holder& operator=(timer_holder&& other) noexcept;
  timer_holder(const timer_holder&) = delete;
  timer_holder& operator=(const timer_holder&) = delete;
  ~timer_holder() { reset(); }

  // Cancels, waits without limit and closes the timer; nothing when no timer is held. Must not be
  // called from the timer's own callback while another thread could close it.
  void reset();

  EqHandle handle() const { return handle_; }
  explicit operator bool() const { return handle_ != 0; }

 private:
  IEventQueue* queue_ = nullptr;
  EqHandle handle_ = 0;
};

// A one-shot timer that callbacks start again (a popup the mouse left, a component's event). Starting
// it again cancels the pending run without waiting for a run already in progress: a callback that
// waited for the timer while the timer's run waited for that callback (a popup close waits for the
// popup's callbacks) would never end. Cancelled runs still in progress are closed once they finished,
// and reset() waits for all of them; the owner calls it where no callback can start the timer again
// and holding no lock a run takes. The owner guards it with its own lock.
class restartable_timer {
 public:
  restartable_timer() = default;
  restartable_timer(const restartable_timer&) = delete;
  restartable_timer& operator=(const restartable_timer&) = delete;
  ~restartable_timer() { reset(); }

  // Cancels the pending run (not waiting for one in progress) and starts `item` once after `due_ms`.
  // An item the queue refuses is released here; answers the queue's code.
  uint32_t start(IEventQueue& queue, const char16_t* task_name, uint32_t due_ms, WorkItemPtr item);
  // Cancels every run, waits for those in progress and closes every handle.
  void reset();

 private:
  void Retire();
  void CloseFinished();

  IEventQueue* queue_ = nullptr;
  EqHandle current_ = 0;
  std::vector<EqHandle> retired_;  // cancelled, possibly still running
};

// Starts a timer that runs `item` after `due_ms` (then every `period_ms`, kEqNoPeriod for once) and
// stores it in `holder`, after ending the timer `holder` held. An item the queue refuses is released
// here.
uint32_t start_timer(IEventQueue& queue, const char16_t* task_name, uint32_t due_ms, int32_t period_ms,
                     WorkItemPtr item, timer_holder& holder);

}  // namespace qv::framework
