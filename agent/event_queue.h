#pragma once
// The host's event queue and its serial executors, on top of the agent's scheduler.
//
// Ownership: a post takes the caller's item (nulls the caller's pointer), calls Execute then Release
// (a periodic timer calls Execute once per period and Release when the timer ends). Items dropped
// unrun (cancelled, their executor destroyed, the queue shut down) are Released without Execute.
// A refused post (see RefusePosts, RefuseTimers) leaves the caller's pointer set: the caller releases
// the item.
//
// Wait: answers 0 once the item has run, or was cancelled and is not running, 1460 on time-out.
// Waiting from inside the item's own Execute answers 0 at once (the caller is the item itself). With
// the manual driver nothing runs while a thread waits, so Wait never blocks on an item that has not
// started: it answers 1460 at once; it only blocks for an item running on another thread.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/mutex.h"
#include "host/event_queue.h"

namespace agent {

class Scheduler;
class Timeline;
struct QueueEntry;
struct ExecutorState;

class EventQueue final : public IEventQueue {
 public:
  EventQueue(Scheduler& scheduler, Timeline& timeline, bool manual);
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // While a code is set, every later post (to the queue, with a handle, or to an executor) answers it
  // and leaves the item to the caller; none accepts again.
  void RefusePosts(std::optional<uint32_t> code) EXCLUDES(mutex_);
  // The same for CreateTimer.
  void RefuseTimers(std::optional<uint32_t> code) EXCLUDES(mutex_);
  // The same for CreateSerialExecutor, which then answers no executor.
  void RefuseSerialExecutors(std::optional<uint32_t> code) EXCLUDES(mutex_);

  size_t OpenHandleCount() const EXCLUDES(mutex_);
  size_t ExecutorCount() const EXCLUDES(mutex_);
  // Periodic timers that have not been cancelled.
  size_t RunningTimerCount() const EXCLUDES(mutex_);

  // Drops every item that has not run (Released without Execute) and refuses later posts. The
  // scheduler must be stopped first, so that nothing runs meanwhile. Answers the leaks: handles
  // never closed, periodic timers still running, executors never destroyed.
  std::vector<std::u16string> Shutdown();

  // IEqPoster / IEventQueue
  uint32_t Post(const char16_t* task_name, EqHandle* out_handle, EqWorkItem** item, uint32_t reserved1,
                uint32_t reserved2, void* reserved3) override;
  uint32_t Reserved1() override;
  uint32_t Reserved2() override;
  uint32_t PostWithHandle(const char16_t* task_name, EqHandle* out_handle, EqWorkItem** item, uint32_t reserved1,
                          uint32_t reserved2, void* reserved3) override;
  uint32_t CreateTimer(const char16_t* task_name, EqHandle* out_handle, uint32_t due_ms, int32_t period_ms,
                       EqWorkItem** item, uint32_t reserved1, uint32_t reserved2, void* reserved3) override;
  uint32_t Reserved5() override;
  uint32_t Wait(EqHandle handle, int32_t timeout_ms) override;
  uint32_t Cancel(EqHandle handle) override;
  uint32_t Close(EqHandle handle) override;
  uint32_t Reserved9() override;
  uint32_t Reserved10() override;
  uint32_t CreateSerialExecutor(ISerialExecutor** out) override;
  uint32_t DestroySerialExecutor(ISerialExecutor* executor) override;

 private:
  class Executor;
  friend class Executor;

  // Checks the arguments and `refusal`; on success takes the item into a new entry.
  uint32_t AcceptLocked(const char16_t* task_name, EqWorkItem** item, int64_t period_ms,
                        const std::optional<uint32_t>& refusal, std::shared_ptr<QueueEntry>* out) REQUIRES(mutex_);
  uint32_t PostToExecutor(const std::shared_ptr<ExecutorState>& executor, const char16_t* task_name, EqWorkItem** item);
  void ScheduleEntryLocked(const std::shared_ptr<QueueEntry>& entry, int64_t delay_ms) REQUIRES(mutex_);
  void RunEntry(const std::shared_ptr<QueueEntry>& entry) EXCLUDES(mutex_);
  void PumpExecutor(const std::shared_ptr<ExecutorState>& executor) EXCLUDES(mutex_);
  EqHandle AddHandleLocked(const std::shared_ptr<QueueEntry>& entry) REQUIRES(mutex_);
  // Marks the entry done and hands its item back for release outside the lock.
  EqWorkItem* FinishLocked(QueueEntry& entry) REQUIRES(mutex_);
  void Fault(std::u16string text);

  Scheduler& scheduler_;
  Timeline& timeline_;
  const bool manual_;

  // Guards everything below and the fields of the entries and executor states (the analysis cannot
  // name this lock from those structs); taken before the scheduler's lock.
  mutable common::Mutex mutex_;
  common::CondVar entry_finished_;
  std::map<EqHandle, std::shared_ptr<QueueEntry>> handles_ GUARDED_BY(mutex_);
  std::map<uint64_t, std::shared_ptr<QueueEntry>> live_ GUARDED_BY(mutex_);  // items not yet released
  std::map<ISerialExecutor*, std::unique_ptr<Executor>> executors_ GUARDED_BY(mutex_);
  std::optional<uint32_t> post_refusal_ GUARDED_BY(mutex_);
  std::optional<uint32_t> timer_refusal_ GUARDED_BY(mutex_);
  std::optional<uint32_t> executor_refusal_ GUARDED_BY(mutex_);
  EqHandle next_handle_ GUARDED_BY(mutex_) = 1;
  uint64_t next_entry_ GUARDED_BY(mutex_) = 1;
  uint64_t next_executor_ GUARDED_BY(mutex_) = 1;
  bool shut_down_ GUARDED_BY(mutex_) = false;
};

}  // namespace agent
