#pragma once
// The real driver: a pool of worker threads runs tasks as they come due on the agent's clock. On a
// manual clock, time moves only through AdvanceTo; on the real clock AdvanceTo is refused.

#include <optional>
#include <thread>
#include <vector>

#include "agent/scheduler.h"
#include "agent/task_queue.h"
#include "common/mutex.h"

namespace agent {

class Clock;

class ThreadPoolScheduler final : public Scheduler {
 public:
  ThreadPoolScheduler(Clock& clock, int workers);
  ~ThreadPoolScheduler() override;

  int64_t Now() const override;
  TaskId ScheduleAt(int64_t due_ms, Task task) override;
  bool Cancel(TaskId id) override;
  void RunUntilIdle() override;
  void Stop() override;

 protected:
  std::optional<int64_t> NextDue() const override EXCLUDES(mutex_);
  void MoveClockTo(int64_t elapsed_ms) override EXCLUDES(mutex_);

 private:
  void WorkerLoop();
  bool IdleLocked(int64_t now_ms) const REQUIRES(mutex_);

  Clock& clock_;
  mutable common::Mutex mutex_;
  common::CondVar work_changed_;
  common::CondVar idle_changed_;
  TaskQueue queue_ GUARDED_BY(mutex_);
  int running_ GUARDED_BY(mutex_) = 0;
  bool stopped_ GUARDED_BY(mutex_) = false;
  std::vector<std::thread> workers_;
};

}  // namespace agent
