#pragma once
// What runs the agent's deferred work: posted items, timers, serial executors, product state
// deliveries and the popup controller's expiries. Two drivers share this interface: real worker
// threads (ThreadPoolScheduler) and a manual driver that runs nothing until the test or the
// simulator drives it (ManualScheduler), so that every service behaves the same under both.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace agent {

using Task = std::function<void()>;
// Identifies a scheduled task; 0 is no task.
using TaskId = uint64_t;

class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Agent time in ms.
  virtual int64_t Now() const = 0;
  // Runs `task` once agent time reaches `due_ms` (as soon as possible when it has passed). Tasks that
  // come due at the same time run in the order they were scheduled. Answers 0 once stopped (the task
  // is then destroyed unrun).
  virtual TaskId ScheduleAt(int64_t due_ms, Task task) = 0;
  // Runs `task` once `delay_ms` of agent time has passed (0 or less: as soon as possible).
  TaskId Schedule(int64_t delay_ms, Task task) {
    return ScheduleAt(Now() + (delay_ms > 0 ? delay_ms : 0), std::move(task));
  }
  // Withdraws a task that has not started; false when it started already or is unknown. The task is
  // destroyed outside the scheduler's lock.
  virtual bool Cancel(TaskId id) = 0;

  // Manual: runs, on the calling thread, every task that is due, including tasks scheduled meanwhile.
  // Real: waits until nothing is due and nothing runs.
  virtual void RunUntilIdle() = 0;
  // On a manual clock: moves agent time to `elapsed_ms` step by step, to each due task in due order,
  // and runs (or waits for) what is due at each step. On the real clock: throws std::logic_error.
  void AdvanceTo(int64_t elapsed_ms) {
    RunUntilIdle();
    for (std::optional<int64_t> next = NextDue(); next && *next <= elapsed_ms; next = NextDue()) {
      MoveClockTo(*next);
      RunUntilIdle();
    }
    MoveClockTo(elapsed_ms);
    RunUntilIdle();
  }

  // Discards every task that has not started and stops the workers. Idempotent.
  virtual void Stop() = 0;

 protected:
  // The due time of the first task waiting, if any.
  virtual std::optional<int64_t> NextDue() const = 0;
  // Sets the manual clock (never back) and lets what became due run; throws on the real clock.
  virtual void MoveClockTo(int64_t elapsed_ms) = 0;
};

}  // namespace agent
