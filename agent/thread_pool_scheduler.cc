/*
 * Runs scheduled tasks on worker threads that share one TaskQueue under mutex_. work_changed_
 * wakes workers for new work, a clock move or Stop, and idle_changed_ wakes RunUntilIdle when a
 * task ends; running_ counts the tasks in progress. Stop discards the waiting tasks and joins the
 * workers.
 */
#include "agent/thread_pool_scheduler.h"

#include <stdexcept>

#include "agent/clock.h"

namespace agent {

ThreadPoolScheduler::ThreadPoolScheduler(Clock& clock, int workers) : clock_(clock) {
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ThreadPoolScheduler::~ThreadPoolScheduler() { Stop(); }

int64_t ThreadPoolScheduler::Now() const { return clock_.ElapsedMs(); }

TaskId ThreadPoolScheduler::ScheduleAt(int64_t due_ms, Task task) {
  common::MutexLock lock(mutex_);
  if (stopped_) {
    lock.Unlock();
    return 0;
  }
  const TaskId id = queue_.Add(due_ms, std::move(task));
  lock.Unlock();
  // Notifies after unlocking, so the woken worker does not block on the mutex.
  work_changed_.NotifyOne();
  return id;
}

bool ThreadPoolScheduler::Cancel(TaskId id) {
  // Declared before the lock, so a removed task is destroyed after the lock has been released.
  Task task;
  common::MutexLock lock(mutex_);
  return queue_.Remove(id, &task);
}

bool ThreadPoolScheduler::IdleLocked(int64_t now_ms) const {
  const auto next = queue_.NextDue();
  return running_ == 0 && (!next || *next > now_ms);
}

void ThreadPoolScheduler::RunUntilIdle() {
  common::MutexLock lock(mutex_);
  while (!stopped_ && !IdleLocked(clock_.ElapsedMs())) {
    // Wake up when a worker finishes or when the next task comes due.
    const auto next = queue_.NextDue();
    // Waits until the next due time, but at least 1 ms; when nothing waits and tasks are running,
    // it checks again each second. With the next task due at 500 and the clock at 480, it waits 20
    // ms.
    const int64_t wait_ms = next ? std::max<int64_t>(1, *next - clock_.ElapsedMs()) : 1000;
    idle_changed_.WaitFor(lock, std::chrono::milliseconds(wait_ms));
  }
}

std::optional<int64_t> ThreadPoolScheduler::NextDue() const {
  common::MutexLock lock(mutex_);
  return queue_.NextDue();
}

void ThreadPoolScheduler::MoveClockTo(int64_t elapsed_ms) {
  if (!clock_.manual()) throw std::logic_error("real time cannot be advanced: use a manual clock");
  {
    common::MutexLock lock(mutex_);
    clock_.SetElapsedMs(elapsed_ms);
  }
  work_changed_.NotifyAll();
}

void ThreadPoolScheduler::Stop() {
  std::vector<Task> dropped;
  {
    common::MutexLock lock(mutex_);
    if (stopped_ && workers_.empty()) return;
    stopped_ = true;
    // `dropped` outlives the lock and the joins, so the discarded tasks are destroyed only after
    // the workers have finished.
    dropped = queue_.TakeAll();
  }
  work_changed_.NotifyAll();
  idle_changed_.NotifyAll();
  for (auto& worker : workers_) {
    if (worker.get_id() != std::this_thread::get_id())
      worker.join();
    else
      worker.detach();  // stopped from one of its own tasks: the loop ends by itself
  }
  workers_.clear();
}

void ThreadPoolScheduler::WorkerLoop() {
  common::MutexLock lock(mutex_);
  while (!stopped_) {
    Task task;
    if (queue_.PopDue(clock_.ElapsedMs(), &task)) {
      ++running_;
      lock.Unlock();
      task();
      task = nullptr;  // captures go before the worker counts itself idle
      lock.Lock();
      --running_;
      idle_changed_.NotifyAll();
      continue;
    }
    const auto next = queue_.NextDue();
    if (next) {
      // Sleeps until the next task is due or until notified of new work, a clock move or Stop.
      work_changed_.WaitFor(lock, std::chrono::milliseconds(*next - clock_.ElapsedMs()));
    } else {
      work_changed_.Wait(lock);
    }
  }
}

}  // namespace agent
