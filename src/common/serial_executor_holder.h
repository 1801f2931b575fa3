#pragma once
// A serial executor of the host's event queue, given back to the queue when the holder empties.

#include <cstdint>

#include "host/event_queue.h"

namespace qv::framework {

class serial_executor_holder {
 public:
  serial_executor_holder() = default;
  serial_executor_holder(const serial_executor_holder&) = delete;
  serial_executor_holder& operator=(const serial_executor_holder&) = delete;
  ~serial_executor_holder() { reset(); }

  // Creates an executor fed by `queue`, giving back the one held. Answers the queue's code, or 31
  // when it answered success without an executor; the holder stays empty on failure.
  uint32_t create(IEventQueue* queue);
  // Destroys the executor: items not yet started are dropped, and once this returns none runs on
  // another thread. It waits for a running item, so the caller holds no lock its items take.
  void reset();

  ISerialExecutor* get() const { return executor_; }
  explicit operator bool() const { return executor_ != nullptr; }

 private:
  IEventQueue* queue_ = nullptr;
  ISerialExecutor* executor_ = nullptr;
};

}  // namespace qv::framework
