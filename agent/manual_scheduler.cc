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
class SCOPED_CAPABILITY ManualScheduler::DriverGuard {
 public:
  explicit DriverGuard(ManualScheduler& scheduler) ACQUIRE(scheduler.driver_mutex_) : scheduler_(scheduler) {
    {
      common::MutexLock lock(scheduler_.mutex_);
      if (scheduler_.driver_ == std::this_thread::get_id()) {
        throw std::logic_error("the manual scheduler was driven from inside one of its tasks");
      }
    }
    scheduler_.driver_mutex_.lock();
    common::MutexLock lock(scheduler_.mutex_);
    scheduler_.driver_ = std::this_thread::get_id();
  }
  ~DriverGuard() RELEASE() {
    {
      common::MutexLock lock(scheduler_.mutex_);
      scheduler_.driver_ = {};
    }
    scheduler_.driver_mutex_.unlock();
  }
  DriverGuard(const DriverGuard&) = delete;
  DriverGuard& operator=(const DriverGuard&) = delete;

 private:
  ManualScheduler& scheduler_;
};

ManualScheduler::ManualScheduler(Clock& clock) : clock_(clock) {}

ManualScheduler::~ManualScheduler() { Stop(); }

int64_t ManualScheduler::Now() const { return clock_.ElapsedMs(); }

TaskId ManualScheduler::ScheduleAt(int64_t due_ms, Task task) {
  common::MutexLock lock(mutex_);
  if (stopped_) {
    lock.Unlock();  // the task's captures are destroyed outside the lock
    return 0;
  }
  return queue_.Add(due_ms, std::move(task));
}

bool ManualScheduler::Cancel(TaskId id) {
  Task task;
  common::MutexLock lock(mutex_);
  return queue_.Remove(id, &task);
}

void ManualScheduler::RunUntilIdle() {
  DriverGuard guard(*this);
  for (int run = 0;; ++run) {
    if (run == kMaxTasksPerInstant) throw std::logic_error("tasks keep coming due at the same instant");
    Task task;
    {
      common::MutexLock lock(mutex_);
      if (!queue_.PopDue(clock_.ElapsedMs(), &task)) return;
    }
    task();
  }
}

std::optional<int64_t> ManualScheduler::NextDue() const {
  common::MutexLock lock(mutex_);
  return queue_.NextDue();
}

void ManualScheduler::MoveClockTo(int64_t elapsed_ms) { clock_.SetElapsedMs(elapsed_ms); }

void ManualScheduler::Stop() {
  std::vector<Task> dropped;
  common::MutexLock lock(mutex_);
  stopped_ = true;
  dropped = queue_.TakeAll();
}

}  // namespace agent
