#pragma once
// The manual driver: nothing runs until RunUntilIdle or AdvanceTo is called, and then everything runs
// on the calling thread, in due order. Other threads (the popup controller's dialog thread, a
// component's thread in a test) may schedule at any time.

#include <thread>

#include "agent/scheduler.h"
#include "agent/task_queue.h"
#include "common/mutex.h"

namespace agent {

class Clock;

class ManualScheduler final : public Scheduler {
 public:
  explicit ManualScheduler(Clock& clock);
  ~ManualScheduler() override;

  int64_t Now() const override;
  TaskId ScheduleAt(int64_t due_ms, Task task) override;
  bool Cancel(TaskId id) override;
  // Throws std::logic_error when called from inside a task it runs, or when the tasks due at one
  // instant never end (a task that keeps scheduling itself with no delay).
  void RunUntilIdle() override;
  void Stop() override;

 protected:
  std::optional<int64_t> NextDue() const override EXCLUDES(mutex_);
  void MoveClockTo(int64_t elapsed_ms) override;

 private:
  class DriverGuard;

  Clock& clock_;
  common::Mutex driver_mutex_ ACQUIRED_BEFORE(mutex_);  // one driver at a time
  mutable common::Mutex mutex_;
  std::thread::id driver_ GUARDED_BY(mutex_);  // the thread running tasks now
  TaskQueue queue_ GUARDED_BY(mutex_);
  bool stopped_ GUARDED_BY(mutex_) = false;
};

}  // namespace agent
