#pragma once
// The host's event queue and its serial executors, on top of the agent's scheduler.
//
// Ownership: a post takes the caller's item (nulls the caller's pointer), calls Execute then Release
// (a periodic timer calls Execute once per period and Release when the timer ends). Items dropped
// unrun (cancelled, their executor destroyed, the queue shut down) are Released without Execute.
// A refused post (see RefuseItems) leaves the caller's pointer set: the caller releases the item.
//
// Wait: answers 0 once the item has run, or was cancelled and is not running, 1460 on time-out.
// Waiting from inside the item's own Execute answers 0 at once (the caller is the item itself). With
// the manual driver nothing runs while a thread waits, so Wait never blocks on an item that has not
// started: it answers 1460 at once; it only blocks for an item running on another thread.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

  // Every later post (queue, timers and executors) answers `code` and leaves the item to the caller.
  void RefuseItems(uint32_t code);
  void AcceptItems();
  // CreateSerialExecutor answers `code` and no executor.
  void FailSerialExecutorCreation(uint32_t code);
  void AllowSerialExecutorCreation();

  size_t OpenHandleCount() const;
  size_t ExecutorCount() const;
  // Periodic timers that have not been cancelled.
  size_t RunningTimerCount() const;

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

  // Checks the arguments and the refusal; on success takes the item into a new entry.
  uint32_t Accept(const char16_t* task_name, EqWorkItem** item, int64_t period_ms, std::shared_ptr<QueueEntry>* out);
  uint32_t PostToExecutor(const std::shared_ptr<ExecutorState>& executor, const char16_t* task_name, EqWorkItem** item);
  void ScheduleEntry(const std::shared_ptr<QueueEntry>& entry, int64_t delay_ms);
  void RunEntry(const std::shared_ptr<QueueEntry>& entry);
  void PumpExecutor(const std::shared_ptr<ExecutorState>& executor);
  EqHandle AddHandleLocked(const std::shared_ptr<QueueEntry>& entry);
  // Marks the entry done and hands its item back for release outside the lock.
  EqWorkItem* FinishLocked(QueueEntry& entry);
  void Fault(std::u16string text);

  Scheduler& scheduler_;
  Timeline& timeline_;
  const bool manual_;

  mutable std::mutex mutex_;  // guards everything below; taken before the scheduler's lock
  std::condition_variable entry_finished_;
  std::map<EqHandle, std::shared_ptr<QueueEntry>> handles_;
  std::map<uint64_t, std::shared_ptr<QueueEntry>> live_;  // entries whose item is not yet released
  std::map<ISerialExecutor*, std::unique_ptr<Executor>> executors_;
  std::optional<uint32_t> refusal_;
  std::optional<uint32_t> executor_failure_;
  EqHandle next_handle_ = 1;
  uint64_t next_entry_ = 1;
  uint64_t next_executor_ = 1;
  bool shut_down_ = false;
};

}  // namespace agent
