#pragma once
// Where the popup controller calls into the product: its own thread with the real driver, and the
// acting thread with the manual driver (a FIFO pumped by the manual scheduler, so that callbacks the
// product caused run when the test drains, never inside the product's own call).

#include <deque>
#include <memory>
#include <thread>

#include "agent/scheduler.h"
#include "common/mutex.h"

namespace agent {

class CallbackLane {
 public:
  virtual ~CallbackLane() = default;
  // Runs `task` later, after every task posted before it.
  virtual void Post(Task task) = 0;
  // Runs `task` on the lane and waits for it (inline on the lane's own thread, and with the manual
  // driver on the calling thread).
  virtual void Call(const Task& task) = 0;
  // Runs or waits for every task posted so far.
  virtual void Flush() = 0;
  // Flushes, then stops: later posts run inline on the poster's thread.
  virtual void Stop() = 0;
};

// A thread that runs posted tasks one at a time, in posting order.
class ThreadLane final : public CallbackLane {
 public:
  ThreadLane();
  ~ThreadLane() override;

  void Post(Task task) override;
  void Call(const Task& task) override;
  void Flush() override;
  void Stop() override;

 private:
  void Loop();

  common::Mutex mutex_;
  common::CondVar changed_;
  std::deque<Task> tasks_ GUARDED_BY(mutex_);
  bool busy_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

// The manual driver's lane: each post schedules one pump on the scheduler; Call runs inline.
class ManualLane final : public CallbackLane {
 public:
  explicit ManualLane(Scheduler& scheduler);

  void Post(Task task) override;
  void Call(const Task& task) override;
  void Flush() override;
  void Stop() override;

 private:
  bool RunOne();

  Scheduler& scheduler_;
  common::Mutex mutex_;
  std::deque<Task> tasks_ GUARDED_BY(mutex_);
  bool stopped_ GUARDED_BY(mutex_) = false;
};

}  // namespace agent
