/*
 * Runs host work items on the agent's scheduler: plain posts, posts with a waitable handle,
 * one-shot and periodic timers, and serial executors that run their items one at a time. Every
 * accepted item becomes a QueueEntry created by AcceptLocked and kept in live_ until its item is
 * released; posts and timers are scheduled as RunEntry tasks, while executor posts wait in the
 * executor's pending deque and are run by PumpExecutor. Handles map to entries for Wait, Cancel
 * and Close, and Shutdown drops everything still live. All entry and executor fields are guarded
 * by mutex_, Execute and Release are always called outside it, and entry_finished_ wakes waiters
 * whenever a run ends.
 */
#include "agent/event_queue.h"

#include <deque>

#include "agent/scheduler.h"
#include "agent/text.h"
#include "agent/timeline.h"
#include "host/errors.h"

namespace agent {

// One posted item or timer.
struct QueueEntry {
  // Taken from next_entry_, starting at 1; the key in live_.
  uint64_t id = 0;
  std::u16string name;
  EqWorkItem* item = nullptr;  // owned until released
  int64_t period_ms = 0;       // > 0: a periodic timer
  int64_t due_ms = 0;          // of the next run
  // Cleared by RunEntry when the task starts, which is how Cancel knows whether it can still
  // withdraw the run from the scheduler.
  TaskId task = 0;             // the scheduled run; 0 when none is pending
  bool cancelled = false;
  bool finished = false;  // will not run again and its item has been released
  // The default id means not running; it is set just before Execute and cleared right after.
  std::thread::id running_on;
};

struct ExecutorState {
  uint64_t number = 0;
  // Items in posting order; each one is also in live_, so Shutdown releases them through live_.
  std::deque<std::shared_ptr<QueueEntry>> pending;
  // Scheduler task of the next pump; 0 means none is pending, and PostToExecutor schedules one
  // only then.
  TaskId pump = 0;
  bool destroyed = false;
  // Thread executing this executor's current item, or the default id when idle;
  // DestroySerialExecutor waits on it.
  std::thread::id running_on;
};

class EventQueue::Executor final : public ISerialExecutor {
 public:
  Executor(EventQueue& queue, std::shared_ptr<ExecutorState> state) : queue_(queue), state_(std::move(state)) {}
  ~Executor() = default;

  // Executor posts never get a handle: the out handle is only zeroed, so such items cannot be
  // waited on or cancelled.
  uint32_t Post(const char16_t* task_name, EqHandle* out_handle, EqWorkItem** item, uint32_t, uint32_t,
                void*) override {
    if (out_handle != nullptr) *out_handle = 0;
    return queue_.PostToExecutor(state_, task_name, item);
  }

  const std::shared_ptr<ExecutorState>& state() const { return state_; }

 private:
  EventQueue& queue_;
  std::shared_ptr<ExecutorState> state_;
};

namespace {

bool IsRunning(const QueueEntry& entry) { return entry.running_on != std::thread::id(); }

}  // namespace

EventQueue::EventQueue(Scheduler& scheduler, Timeline& timeline, bool manual)
    : scheduler_(scheduler), timeline_(timeline), manual_(manual) {}

EventQueue::~EventQueue() = default;

void EventQueue::RefusePosts(std::optional<uint32_t> code) {
  common::MutexLock lock(mutex_);
  post_refusal_ = code;
}

void EventQueue::RefuseTimers(std::optional<uint32_t> code) {
  common::MutexLock lock(mutex_);
  timer_refusal_ = code;
}

void EventQueue::RefuseSerialExecutors(std::optional<uint32_t> code) {
  common::MutexLock lock(mutex_);
  executor_refusal_ = code;
}

size_t EventQueue::OpenHandleCount() const {
  common::MutexLock lock(mutex_);
  return handles_.size();
}

size_t EventQueue::ExecutorCount() const {
  common::MutexLock lock(mutex_);
  return executors_.size();
}

size_t EventQueue::RunningTimerCount() const {
  common::MutexLock lock(mutex_);
  size_t count = 0;
  for (const auto& [id, entry] : live_) count += entry->period_ms > 0 && !entry->cancelled ? 1 : 0;
  return count;
}

// Checks run in a fixed order: a null item is an invalid parameter even after shutdown, shutdown
// fails before any refusal is consulted, and on every failure the caller keeps its item.
uint32_t EventQueue::AcceptLocked(const char16_t* task_name, EqWorkItem** item, int64_t period_ms,
                                  const std::optional<uint32_t>& refusal, std::shared_ptr<QueueEntry>* out) {
  if (item == nullptr || *item == nullptr) return winerr::kInvalidParameter;
  if (shut_down_) return winerr::kGenFailure;
  if (refusal) return *refusal;
  auto entry = std::make_shared<QueueEntry>();
  entry->id = next_entry_++;
  entry->name = TextOf(task_name);
  // Ownership moves here: the caller's pointer is nulled, and the entry releases the item from now
  // on.
  entry->item = std::exchange(*item, nullptr);
  // A zero or negative period makes a one-shot entry, so CreateTimer with period -5 behaves like a
  // delayed post.
  entry->period_ms = period_ms > 0 ? period_ms : 0;
  live_.emplace(entry->id, entry);
  *out = std::move(entry);
  return winerr::kSuccess;
}

// Handles count up from 1 and are never reused; 0 is what callers see when no handle was given.
EqHandle EventQueue::AddHandleLocked(const std::shared_ptr<QueueEntry>& entry) {
  const EqHandle handle = next_handle_++;
  handles_.emplace(handle, entry);
  return handle;
}

void EventQueue::ScheduleEntryLocked(const std::shared_ptr<QueueEntry>& entry, int64_t delay_ms) {
  entry->due_ms = scheduler_.Now() + delay_ms;
  // The task holds the shared entry, keeping it alive until the run happens or the scheduler drops
  // the task.
  entry->task = scheduler_.ScheduleAt(entry->due_ms, [this, entry] { RunEntry(entry); });
}

// Does not set finished: callers set it only after releasing the item, so Wait cannot report
// success before Release has happened.
EqWorkItem* EventQueue::FinishLocked(QueueEntry& entry) {
  entry.task = 0;
  live_.erase(entry.id);
  return std::exchange(entry.item, nullptr);
}

uint32_t EventQueue::Post(const char16_t* task_name, EqHandle* out_handle, EqWorkItem** item, uint32_t, uint32_t,
                          void*) {
  if (out_handle != nullptr) *out_handle = 0;
  common::MutexLock lock(mutex_);
  std::shared_ptr<QueueEntry> entry;
  if (const uint32_t code = AcceptLocked(task_name, item, 0, post_refusal_, &entry)) return code;
  ScheduleEntryLocked(entry, 0);
  return winerr::kSuccess;
}

uint32_t EventQueue::PostWithHandle(const char16_t* task_name, EqHandle* out_handle, EqWorkItem** item, uint32_t,
                                    uint32_t, void*) {
  if (out_handle == nullptr) return winerr::kInvalidParameter;
  *out_handle = 0;
  common::MutexLock lock(mutex_);
  std::shared_ptr<QueueEntry> entry;
  if (const uint32_t code = AcceptLocked(task_name, item, 0, post_refusal_, &entry)) return code;
  *out_handle = AddHandleLocked(entry);
  ScheduleEntryLocked(entry, 0);
  return winerr::kSuccess;
}

uint32_t EventQueue::CreateTimer(const char16_t* task_name, EqHandle* out_handle, uint32_t due_ms, int32_t period_ms,
                                 EqWorkItem** item, uint32_t, uint32_t, void*) {
  if (out_handle == nullptr) return winerr::kInvalidParameter;
  *out_handle = 0;
  common::MutexLock lock(mutex_);
  std::shared_ptr<QueueEntry> entry;
  if (const uint32_t code = AcceptLocked(task_name, item, period_ms, timer_refusal_, &entry)) return code;
  *out_handle = AddHandleLocked(entry);
  ScheduleEntryLocked(entry, due_ms);
  return winerr::kSuccess;
}

// Runs one scheduled occurrence of a post or timer.
void EventQueue::RunEntry(const std::shared_ptr<QueueEntry>& entry) {
  EqWorkItem* item = nullptr;
  {
    common::MutexLock lock(mutex_);
    entry->task = 0;
    // Nothing to do if the entry was already dropped, for example by Shutdown after this task was
    // scheduled.
    if (entry->finished || entry->item == nullptr) return;
    // A cancelled entry or a shut-down queue releases the item without Execute.
    if (entry->cancelled || shut_down_) {
      item = FinishLocked(*entry);
    } else {
      entry->running_on = std::this_thread::get_id();
    }
  }
  if (item == nullptr) {
    // Execute runs without the lock so the item may call back into the queue; Wait on its own
    // handle then returns at once through the running_on check.
    entry->item->Execute();
    common::MutexLock lock(mutex_);
    entry->running_on = {};
    // Timer check: due 1000 with period 250 and the run ending at 1100 gives a delay of 150, so
    // the next run is due at 1250; ending at 1300 gives delay 0 and the next run is due at once.
    if (entry->period_ms > 0 && !entry->cancelled && !shut_down_) {
      // The next run is due one period after this one was due, so periods do not drift.
      ScheduleEntryLocked(entry, std::max<int64_t>(0, entry->due_ms + entry->period_ms - scheduler_.Now()));
      entry_finished_.NotifyAll();  // a waiter may be waiting for the run to end (manual mode)
      return;
    }
    // Reached for one-shot entries and for timers cancelled or shut down during their run.
    item = FinishLocked(*entry);
  }
  ReleaseWorkItem(item);
  {
    common::MutexLock lock(mutex_);
    entry->finished = true;
  }
  entry_finished_.NotifyAll();
}

uint32_t EventQueue::Reserved1() { return winerr::kNotSupported; }
uint32_t EventQueue::Reserved2() { return winerr::kNotSupported; }
uint32_t EventQueue::Reserved5() { return winerr::kNotSupported; }
uint32_t EventQueue::Reserved9() { return winerr::kNotSupported; }
uint32_t EventQueue::Reserved10() { return winerr::kNotSupported; }

// A negative timeout waits without limit; zero checks once and returns. In manual mode the wait
// also ends when the item is not running but still held, which answers kTimeout since it has not
// finished.
uint32_t EventQueue::Wait(EqHandle handle, int32_t timeout_ms) {
  common::MutexLock lock(mutex_);
  const auto found = handles_.find(handle);
  if (found == handles_.end()) {
    lock.Unlock();
    Fault(u"Wait on unknown event queue handle " + Decimal(static_cast<int64_t>(handle)));
    return winerr::kInvalidHandle;
  }
  const std::shared_ptr<QueueEntry> entry = found->second;
  // Waiting from inside the item's own Execute would never end, so it answers success at once.
  if (entry->finished || entry->running_on == std::this_thread::get_id()) return winerr::kSuccess;
  // With the manual driver nothing starts while this thread waits: only a run already in progress
  // on another thread can end.
  const auto done = [&] { return entry->finished || (manual_ && !IsRunning(*entry) && entry->item != nullptr); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  while (!done()) {
    if (timeout_ms < 0) {
      entry_finished_.Wait(lock);
    } else if (!entry_finished_.WaitUntil(lock, deadline)) {
      break;
    }
  }
  return entry->finished ? winerr::kSuccess : winerr::kTimeout;
}

// Only flags the entry when its run cannot be withdrawn from the scheduler; RunEntry or the
// running timer then drops the item. The handle stays open until Close.
uint32_t EventQueue::Cancel(EqHandle handle) {
  EqWorkItem* item = nullptr;
  std::shared_ptr<QueueEntry> entry;
  {
    common::MutexLock lock(mutex_);
    const auto found = handles_.find(handle);
    if (found == handles_.end()) {
      lock.Unlock();
      Fault(u"Cancel of unknown event queue handle " + Decimal(static_cast<int64_t>(handle)));
      return winerr::kInvalidHandle;
    }
    entry = found->second;
    if (entry->finished || entry->cancelled) return winerr::kSuccess;
    entry->cancelled = true;
    // A run already taken by a worker sees the flag and drops the item itself.
    if (!IsRunning(*entry) && entry->task != 0 && scheduler_.Cancel(entry->task)) item = FinishLocked(*entry);
  }
  if (item != nullptr) {
    ReleaseWorkItem(item);
    {
      common::MutexLock lock(mutex_);
      entry->finished = true;
    }
    entry_finished_.NotifyAll();
  }
  return winerr::kSuccess;
}

// Removes only the handle: an entry still pending or a running timer keeps going, and the entry
// lives on in live_ and in the scheduled task.
uint32_t EventQueue::Close(EqHandle handle) {
  common::MutexLock lock(mutex_);
  if (handles_.erase(handle) == 0) {
    lock.Unlock();
    Fault(u"Close of unknown event queue handle " + Decimal(static_cast<int64_t>(handle)));
    return winerr::kInvalidHandle;
  }
  return winerr::kSuccess;
}

// Unlike AcceptLocked, the refusal is checked before shutdown, so a refused call answers the
// refusal code even after Shutdown.
uint32_t EventQueue::CreateSerialExecutor(ISerialExecutor** out) {
  if (out == nullptr) return winerr::kInvalidParameter;
  *out = nullptr;
  common::MutexLock lock(mutex_);
  if (executor_refusal_) return *executor_refusal_;
  if (shut_down_) return winerr::kGenFailure;
  auto state = std::make_shared<ExecutorState>();
  state->number = next_executor_++;
  auto executor = std::make_unique<Executor>(*this, std::move(state));
  *out = executor.get();
  // Keyed by the raw pointer handed to the caller, which is the only way DestroySerialExecutor can
  // find it.
  executors_.emplace(executor.get(), std::move(executor));
  return winerr::kSuccess;
}

// Executor posts are refused by the same code as ordinary posts.
uint32_t EventQueue::PostToExecutor(const std::shared_ptr<ExecutorState>& executor, const char16_t* task_name,
                                    EqWorkItem** item) {
  common::MutexLock lock(mutex_);
  std::shared_ptr<QueueEntry> entry;
  if (const uint32_t code = AcceptLocked(task_name, item, 0, post_refusal_, &entry)) return code;
  executor->pending.push_back(std::move(entry));
  // If an item of this executor is running, its pump schedules the next one when it ends, so no
  // second pump is needed.
  if (executor->pump == 0 && executor->running_on == std::thread::id()) {
    executor->pump = scheduler_.Schedule(0, [this, executor] { PumpExecutor(executor); });
  }
  return winerr::kSuccess;
}

// Runs the oldest pending item and schedules itself again while items remain.
void EventQueue::PumpExecutor(const std::shared_ptr<ExecutorState>& executor) {
  std::shared_ptr<QueueEntry> entry;
  {
    common::MutexLock lock(mutex_);
    executor->pump = 0;
    if (executor->destroyed || shut_down_ || executor->pending.empty()) return;
    entry = std::move(executor->pending.front());
    executor->pending.pop_front();
    executor->running_on = entry->running_on = std::this_thread::get_id();
  }
  // Executes outside the lock, like RunEntry.
  entry->item->Execute();
  // Released before the executor counts as idle, so that destroying it waits for the release too.
  ReleaseWorkItem(std::exchange(entry->item, nullptr));
  {
    common::MutexLock lock(mutex_);
    executor->running_on = entry->running_on = {};
    entry->finished = true;
    FinishLocked(*entry);
    // One item per pump, so that other work interleaves fairly with a busy executor.
    if (!executor->destroyed && !shut_down_ && !executor->pending.empty()) {
      executor->pump = scheduler_.Schedule(0, [this, executor] { PumpExecutor(executor); });
    }
  }
  entry_finished_.NotifyAll();
}

// Pending items are released without Execute after the lock is dropped; the executor object is
// deleted on return, after those releases.
uint32_t EventQueue::DestroySerialExecutor(ISerialExecutor* executor) {
  std::vector<EqWorkItem*> dropped;
  std::unique_ptr<Executor> gone;
  {
    common::MutexLock lock(mutex_);
    const auto found = executors_.find(executor);
    if (found == executors_.end()) {
      lock.Unlock();
      Fault(u"DestroySerialExecutor of an unknown executor");
      return winerr::kInvalidParameter;
    }
    gone = std::move(found->second);
    executors_.erase(found);
    const std::shared_ptr<ExecutorState> state = gone->state();
    state->destroyed = true;
    if (state->pump != 0) scheduler_.Cancel(std::exchange(state->pump, 0));
    for (auto& entry : state->pending) {
      entry->finished = true;
      dropped.push_back(FinishLocked(*entry));
    }
    state->pending.clear();
    // An item of this executor running on another thread finishes before the executor is gone.
    const auto me = std::this_thread::get_id();
    while (state->running_on != std::thread::id() && state->running_on != me) entry_finished_.Wait(lock);
  }
  for (EqWorkItem* item : dropped) ReleaseWorkItem(item);
  return winerr::kSuccess;
}

// Executor objects are moved out so they are deleted when this returns, outside the lock.
std::vector<std::u16string> EventQueue::Shutdown() {
  std::vector<std::u16string> leaks;
  std::vector<EqWorkItem*> dropped;
  std::map<ISerialExecutor*, std::unique_ptr<Executor>> executors;
  {
    common::MutexLock lock(mutex_);
    shut_down_ = true;
    for (const auto& [handle, entry] : handles_) {
      leaks.push_back(u"event queue: handle " + Decimal(static_cast<int64_t>(handle)) + u" of " + Quoted(entry->name) +
                      u" was never closed");
    }
    // Only periodic timers not cancelled count as leaks; pending one-shot entries are dropped
    // silently.
    for (const auto& [id, entry] : live_) {
      if (entry->period_ms > 0 && !entry->cancelled) {
        leaks.push_back(u"event queue: timer " + Quoted(entry->name) + u" (every " + Decimal(entry->period_ms) +
                        u" ms) is still running");
      }
    }
    for (const auto& [pointer, executor] : executors_) {
      leaks.push_back(u"event queue: serial executor #" + Decimal(static_cast<int64_t>(executor->state()->number)) +
                      u" was never destroyed (" + Decimal(static_cast<int64_t>(executor->state()->pending.size())) +
                      u" items pending)");
      executor->state()->destroyed = true;
      executor->state()->pending.clear();
    }
    executors = std::move(executors_);
    // The moved-from map is cleared to leave it in a known empty state.
    executors_.clear();
    for (auto& [id, entry] : live_) {
      entry->finished = true;
      entry->task = 0;
      dropped.push_back(std::exchange(entry->item, nullptr));
    }
    live_.clear();
    handles_.clear();
  }
  // Wakes every waiter; entries are already marked finished, though their items are released only
  // afterwards.
  entry_finished_.NotifyAll();
  for (EqWorkItem* item : dropped) ReleaseWorkItem(item);
  return leaks;
}

void EventQueue::Fault(std::u16string text) { timeline_.Append(TimelineKind::kFault, std::move(text)); }

}  // namespace agent
