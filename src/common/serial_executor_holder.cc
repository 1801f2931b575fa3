/*
 * Creates and destroys one serial executor, remembering the queue so the executor is destroyed by
 * the queue that made it.
 */
#include "common/serial_executor_holder.h"

#include "host/errors.h"

namespace qv::framework {

uint32_t serial_executor_holder::create(IEventQueue* queue) {
  reset();
  ISerialExecutor* executor = nullptr;
  if (const uint32_t code = queue->CreateSerialExecutor(&executor)) return code;
  if (executor == nullptr) return winerr::kGenFailure;
  queue_ = queue;
  executor_ = executor;
  return winerr::kSuccess;
}

void serial_executor_holder::reset() {
  if (executor_ == nullptr) return;
  queue_->DestroySerialExecutor(executor_);
  // Both fields are cleared together, so the holder is empty and can be created again.
  executor_ = nullptr;
  queue_ = nullptr;
}

}  // namespace qv::framework
