/*
 * Runs product callbacks through one of two lanes, both in posting order. ThreadLane owns a worker
 * thread that drains a mutex-guarded queue. ManualLane keeps the same queue but has the scheduler
 * pump one task per post. After Stop, either lane runs new posts inline on the poster's thread. A
 * ThreadLane's Flush and Call only wait when called from another thread.
 */
#include "agent/callback_lane.h"

#include <future>

namespace agent {

// thread_ is the last member, so the mutex, condition variable and flags exist before Loop starts
// using them.
ThreadLane::ThreadLane() : thread_([this] { Loop(); }) {}

ThreadLane::~ThreadLane() { Stop(); }

void ThreadLane::Post(Task task) {
  {
    common::MutexLock lock(mutex_);
    if (!stopping_) {
      tasks_.push_back(std::move(task));
      changed_.NotifyAll();
      return;
    }
  }
  // Once stopping, the task runs here outside the lock, so a task that posts again does not
  // deadlock on mutex_.
  task();
}

void ThreadLane::Call(const Task& task) {
  // Posting and waiting from the lane's own thread would deadlock, because the loop cannot start
  // the task while the current task blocks.
  if (std::this_thread::get_id() == thread_.get_id()) {
    task();
    return;
  }
  std::promise<void> done;
  // Capturing by reference is sound only because this frame waits on done before returning.
  Post([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

void ThreadLane::Flush() {
  if (std::this_thread::get_id() == thread_.get_id()) return;  // the lane cannot wait for itself
  // busy_ covers the task already popped but still running, so Flush returns only after it
  // finishes too.
  common::MutexLock lock(mutex_);
  while (!tasks_.empty() || busy_) changed_.Wait(lock);
}

void ThreadLane::Stop() {
  {
    common::MutexLock lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    changed_.NotifyAll();
  }
  // Loop exits only once the queue is empty, so joining waits for every task posted before
  // stopping_ was set.
  if (thread_.joinable()) thread_.join();
}

void ThreadLane::Loop() {
  common::MutexLock lock(mutex_);
  for (;;) {
    while (tasks_.empty() && !stopping_) changed_.Wait(lock);
    if (tasks_.empty()) return;  // stopping, and everything posted before has run
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.Unlock();
    task();
    // The task and its captures are destroyed before relocking, outside the mutex.
    task = nullptr;
    lock.Lock();
    busy_ = false;
    changed_.NotifyAll();
  }
}

ManualLane::ManualLane(Scheduler& scheduler) : scheduler_(scheduler) {}

void ManualLane::Post(Task task) {
  {
    common::MutexLock lock(mutex_);
    if (!stopped_) {
      tasks_.push_back(std::move(task));
      // Each pump runs the oldest task rather than this one, so order holds even when Flush has
      // already run some tasks.
      scheduler_.Schedule(0, [this] { RunOne(); });
      return;
    }
  }
  task();
}

void ManualLane::Call(const Task& task) { task(); }

bool ManualLane::RunOne() {
  Task task;
  {
    common::MutexLock lock(mutex_);
    // A pump whose task Flush already ran finds the queue empty and does nothing.
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

void ManualLane::Flush() {
  while (RunOne()) {
  }
}

void ManualLane::Stop() {
  // Queued tasks run before stopped_ is set; pumps still scheduled afterwards find an empty queue.
  Flush();
  common::MutexLock lock(mutex_);
  stopped_ = true;
}

}  // namespace agent
