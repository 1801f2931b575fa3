#include "agent/manual_scheduler.h"

#include <stdexcept>

#include "agent/clock.h"

namespace agent {
namespace {

// Tasks one instant may run before the driver gives up: a task that keeps scheduling itself without
// delay would otherwise hang the test.
constexpr int kMaxTasksPerInstant = 1'000'000;

}  // namespace

// Makes the calling thread the driver for its lifetime; refuses re-entry from a running task.
class ManualScheduler::DriverGuard {
 public:
  explicit DriverGuard(ManualScheduler& scheduler) : scheduler_(scheduler) {
    {
      std::lock_guard lock(scheduler_.mutex_);
      if (scheduler_.driver_ == std::this_thread::get_id()) {
        throw std::logic_error("the manual scheduler was driven from inside one of its tasks");
      }
    }
    driver_lock_ = std::unique_lock(scheduler_.driver_mutex_);
    std::lock_guard lock(scheduler_.mutex_);
    scheduler_.driver_ = std::this_thread::get_id();
  }
  ~DriverGuard() {
    std::lock_guard lock(scheduler_.mutex_);
    scheduler_.driver_ = {};
  }
  DriverGuard(const DriverGuard&) = delete;
  DriverGuard& operator=(const DriverGuard&) = delete;

 private:
  ManualScheduler& scheduler_;
  std::unique_lock<std::mutex> driver_lock_;
};

ManualScheduler::ManualScheduler(Clock& clock) : clock_(clock) {}

ManualScheduler::~ManualScheduler() { Stop(); }

int64_t ManualScheduler::Now() const { return clock_.ElapsedMs(); }

TaskId ManualScheduler::ScheduleAt(int64_t due_ms, Task task) {
  std::unique_lock lock(mutex_);
  if (stopped_) {
    lock.unlock();  // the task's captures are destroyed outside the lock
    return 0;
  }
  return queue_.Add(due_ms, std::move(task));
}

bool ManualScheduler::Cancel(TaskId id) {
  Task task;
  std::lock_guard lock(mutex_);
  return queue_.Remove(id, &task);
}

void ManualScheduler::RunUntilIdle() {
  DriverGuard guard(*this);
  for (int run = 0;; ++run) {
    if (run == kMaxTasksPerInstant) throw std::logic_error("tasks keep coming due at the same instant");
    Task task;
    {
      std::lock_guard lock(mutex_);
      if (!queue_.PopDue(clock_.ElapsedMs(), &task)) return;
    }
    task();
  }
}

void ManualScheduler::AdvanceTo(int64_t elapsed_ms) {
  RunUntilIdle();
  for (;;) {
    std::optional<int64_t> next;
    {
      std::lock_guard lock(mutex_);
      next = queue_.NextDue();
    }
    if (!next || *next > elapsed_ms) break;
    clock_.SetElapsedMs(*next);
    RunUntilIdle();
  }
  clock_.SetElapsedMs(elapsed_ms);
  RunUntilIdle();
}

void ManualScheduler::Stop() {
  std::vector<Task> dropped;
  std::lock_guard lock(mutex_);
  stopped_ = true;
  dropped = queue_.TakeAll();
}

}  // namespace agent
