#pragma once
// The host's event queue: posted work, handles that can be waited for, one-shot and periodic timers,
// and serial executors that run their items one after another.
//
// Threads: items run on the queue's own threads, never inside the call that hands them over. Once
// Cancel and then Wait (without a limit) return for a handle, its item is not running and will not
// run again; once DestroySerialExecutor returns, no item of that executor runs on another thread or
// will start. Waiting from inside the item itself answers at once. Nothing here waits for the
// product but Wait and DestroySerialExecutor, so a caller of those holds no lock its items take.

#include <cstdint>

#include "host/work_item.h"

// Handle of a posted item or a timer; 0 is no handle. End it with Cancel, Wait and Close.
using EqHandle = uint64_t;

inline constexpr int32_t kEqInfinite = -1;
inline constexpr int32_t kEqNoPeriod = -1;

// Posting contract shared by the queue and its serial executors. `item` points at the caller's
// owning pointer: the queue sets it to null when it takes the item. If it is still set on return,
// the queue refused the item and the caller releases it. The trailing arguments are reserved for the
// host and are always 0.
class IEqPoster {
 public:
  // Slot 0: runs the item once, later, on the queue's thread.
  virtual uint32_t Post(const char16_t* task_name, EqHandle* out_handle, EqWorkItem** item, uint32_t reserved1,
                        uint32_t reserved2, void* reserved3) = 0;

 protected:
  ~IEqPoster() = default;
};

// A serial executor: items posted to it run one at a time, in posting order.
class ISerialExecutor : public IEqPoster {
 protected:
  ~ISerialExecutor() = default;
};

class IEventQueue : public IEqPoster {
 public:
  // Slots 1 and 2 belong to other clients of the host.
  virtual uint32_t Reserved1() = 0;
  virtual uint32_t Reserved2() = 0;
  // Slot 3: like Post, and answers a handle the caller must end (Cancel, Wait, Close).
  virtual uint32_t PostWithHandle(const char16_t* task_name, EqHandle* out_handle, EqWorkItem** item,
                                  uint32_t reserved1, uint32_t reserved2, void* reserved3) = 0;
  // Slot 4: runs the item after `due_ms`, then every `period_ms` (kEqNoPeriod: once).
  virtual uint32_t CreateTimer(const char16_t* task_name, EqHandle* out_handle, uint32_t due_ms, int32_t period_ms,
                               EqWorkItem** item, uint32_t reserved1, uint32_t reserved2, void* reserved3) = 0;
  virtual uint32_t Reserved5() = 0;
  // Slot 6: waits until the item behind `handle` has run or was cancelled (kEqInfinite: no limit);
  // 0 then, 1460 when the time ran out first.
  virtual uint32_t Wait(EqHandle handle, int32_t timeout_ms) = 0;
  // Slot 7: stops a timer or withdraws an item that has not started.
  virtual uint32_t Cancel(EqHandle handle) = 0;
  // Slot 8: frees the handle.
  virtual uint32_t Close(EqHandle handle) = 0;
  virtual uint32_t Reserved9() = 0;
  virtual uint32_t Reserved10() = 0;
  // Slot 11: creates a serial executor fed by this queue.
  virtual uint32_t CreateSerialExecutor(ISerialExecutor** out) = 0;
  // Slot 12: destroys it; items not yet started are dropped.
  virtual uint32_t DestroySerialExecutor(ISerialExecutor* executor) = 0;

 protected:
  ~IEventQueue() = default;
};
