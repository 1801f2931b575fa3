#include "common/timer_holder.h"

namespace qv::framework {

timer_holder& timer_holder::operator=(timer_holder&& other) noexcept {
  if (this != &other) {
    reset();
    queue_ = std::exchange(other.queue_, nullptr);
    handle_ = std::exchange(other.handle_, 0);
  }
  return *this;
}

void timer_holder::reset() {
  if (handle_ == 0) return;
  queue_->Cancel(handle_);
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
  ReleaseWorkItem(raw);
  if (handle != 0) holder = timer_holder(&queue, handle);
  return result;
}

}  // namespace qv::framework
