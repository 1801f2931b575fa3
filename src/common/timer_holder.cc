/*
 * Implements the timer owners. `timer_holder` cancels its single handle, waits for it and closes
 * it. `restartable_timer` cancels without waiting and parks cancelled handles until their runs
 * end. `start_timer` empties the holder before it creates a new timer, so one holder never owns
 * two handles.
 */
#include "common/timer_holder.h"

namespace qv::framework {

timer_holder& timer_holder::operator=(timer_holder&& other) noexcept {
  if (this != &other) {
    // The held timer is ended first, including waiting for its run, so taking the other handle
    // does not leave the old one open.
    reset();
    queue_ = std::exchange(other.queue_, nullptr);
    handle_ = std::exchange(other.handle_, 0);
  }
  return *this;
}

void timer_holder::reset() {
  if (handle_ == 0) return;
  queue_->Cancel(handle_);
  // The handle is closed only after this wait, so it stays open while a run is still in progress.
  queue_->Wait(handle_, kEqInfinite);
  queue_->Close(handle_);
  handle_ = 0;
  queue_ = nullptr;
}

uint32_t start_timer(IEventQueue& queue, const char16_t* task_name, uint32_t due_ms, int32_t period_ms,
                     WorkItemPtr item, timer_holder& holder) {
  holder.reset();
  EqWorkItem* raw = item.release();
  EqHandle handle = 0;
  const uint32_t result = queue.CreateTimer(task_name, &handle, due_ms, period_ms, &raw, 0, 0, nullptr);
  // Whatever `CreateTimer` left in `raw` goes to `ReleaseWorkItem`, whether or not the timer was
  // created.
  ReleaseWorkItem(raw);
  // The holder is filled only when a handle came back, whatever `result` says.
  if (handle != 0) holder = timer_holder(&queue, handle);
  return result;
}

uint32_t restartable_timer::start(IEventQueue& queue, const char16_t* task_name, uint32_t due_ms, WorkItemPtr item) {
  // Changing queues waits out and closes every handle made on the old queue, because retired
  // handles are closed through `queue_`.
  if (queue_ != &queue) reset();
  queue_ = &queue;
  Retire();
  // Each start sweeps the retired handles whose runs have ended, so `retired_` keeps only runs
  // still in progress.
  CloseFinished();
  EqWorkItem* raw = item.release();
  const uint32_t result = queue.CreateTimer(task_name, &current_, due_ms, kEqNoPeriod, &raw, 0, 0, nullptr);
  ReleaseWorkItem(raw);
  return result;
}

void restartable_timer::Retire() {
  if (current_ == 0) return;
  queue_->Cancel(current_);
  retired_.push_back(std::exchange(current_, 0));
}

void restartable_timer::CloseFinished() {
  std::erase_if(retired_, [this](EqHandle handle) {
    // The wait has a zero timeout, so it never blocks. A nonzero answer keeps the handle for a
    // later sweep.
    if (queue_->Wait(handle, 0) != 0) return false;  // still running
    queue_->Close(handle);
    return true;
  });
}

void restartable_timer::reset() {
  if (queue_ == nullptr) return;
  Retire();
  for (const EqHandle handle : retired_) {
    queue_->Wait(handle, kEqInfinite);
    queue_->Close(handle);
  }
  retired_.clear();
  queue_ = nullptr;
}

}  // namespace qv::framework
