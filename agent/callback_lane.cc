#include "agent/callback_lane.h"

#include <future>

namespace agent {

ThreadLane::ThreadLane() : thread_([this] { Loop(); }) {}

ThreadLane::~ThreadLane() { Stop(); }

void ThreadLane::Post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      tasks_.push_back(std::move(task));
      changed_.notify_all();
      return;
    }
  }
  task();
}

void ThreadLane::Call(const Task& task) {
  if (std::this_thread::get_id() == thread_.get_id()) {
    task();
    return;
  }
  std::promise<void> done;
  Post([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

void ThreadLane::Flush() {
  if (std::this_thread::get_id() == thread_.get_id()) return;  // the lane cannot wait for itself
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void ThreadLane::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void ThreadLane::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
    if (tasks_.empty()) return;  // stopping, and everything posted before has run
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

ManualLane::ManualLane(Scheduler& scheduler) : scheduler_(scheduler) {}

void ManualLane::Post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (!stopped_) {
      tasks_.push_back(std::move(task));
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
    std::lock_guard lock(mutex_);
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
  Flush();
  std::lock_guard lock(mutex_);
  stopped_ = true;
}

}  // namespace agent
