#pragma once
// The library's delivery threads: at most kThreads, started when deliveries wait and no thread is
// free, shared by every bus. Each delivery (one message to one subscription, or one reply to a reply
// callback) runs on one of them, several at once; none runs inside the call that queued it.
//
// Users keep the threads: every object made by QvCreateObject and every subscription holds one. When
// the last user goes, the call that let it go (QvDestroyObject, destroy_subscription, destroy_bus)
// delivers what is still queued, waits for the callbacks running and joins the threads, holding no
// lock of the library's but the stop lock, which no callback takes. Thereafter no thread of the
// library exists until something is queued again, so the library can be unloaded: a module must not
// join threads while it is being unloaded on Windows, where thread ends wait for the loader's lock.
// A last user let go on a delivery thread cannot join that thread: the threads then stay until the
// next last user goes or the library is unloaded (Shutdown: queued deliveries are dropped, running
// ones waited for, threads joined; sound where unloading runs no loader lock, as on Linux).

#include <cstddef>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "bus/msgbus.h"
#include "common/mutex.h"
#include "flush_tracker.h"

namespace orvane {

class Message;
class Subscription;

// One callback to run. The pool holds one reference on `message` for it.
struct Delivery {
  Message* message = nullptr;
  std::shared_ptr<Subscription> subscription;  // null for a reply
  msgbus::message_callback reply_callback = nullptr;
  void* reply_context = nullptr;
  FlushTicket ticket;
};

class DeliveryPool {
 public:
  static constexpr size_t kThreads = 4;

  DeliveryPool() = default;
  DeliveryPool(const DeliveryPool&) = delete;
  DeliveryPool& operator=(const DeliveryPool&) = delete;
  ~DeliveryPool() { Shutdown(); }

  // Never throws: a delivery that cannot be queued is ended at once (its reference given back, its
  // flush count ended), as if its subscription had gone.
  void Enqueue(Delivery delivery) noexcept EXCLUDES(mutex_);
  void Enqueue(std::vector<Delivery> deliveries) noexcept EXCLUDES(mutex_);

  void Hold() EXCLUDES(mutex_);
  // May stop the threads (see the top of this file): not to be called holding a lock a callback takes.
  void Drop() EXCLUDES(mutex_, stop_mutex_);

  // Ends the queued deliveries for `subscription` without running them.
  void Cancel(const Subscription* subscription) noexcept EXCLUDES(mutex_);

  bool IsDeliveryThread() EXCLUDES(mutex_);
  size_t ThreadCount() EXCLUDES(mutex_);

  // For the library's unload (see the top of this file).
  void Shutdown() EXCLUDES(mutex_, stop_mutex_);

 private:
  void Stop(bool deliver_queued) EXCLUDES(mutex_, stop_mutex_);
  void StartThreadIfNeeded() REQUIRES(mutex_);
  bool IsDeliveryThreadLocked() REQUIRES(mutex_);
  void Work() EXCLUDES(mutex_);
  static void Run(Delivery& delivery) noexcept;
  static void End(Delivery& delivery) noexcept;

  // Serialises stops, so that every caller of Drop or Shutdown that stops returns with the threads
  // joined. Held while joining: no callback takes it (a delivery thread never stops the pool).
  common::Mutex stop_mutex_ ACQUIRED_BEFORE(mutex_);
  common::Mutex mutex_;
  common::CondVar work_;
  std::deque<Delivery> queue_ GUARDED_BY(mutex_);
  std::vector<std::thread> threads_ GUARDED_BY(mutex_);
  // Of every thread not joined yet, also while a stop joins them.
  std::vector<std::thread::id> thread_ids_ GUARDED_BY(mutex_);
  size_t idle_ GUARDED_BY(mutex_) = 0;   // threads waiting for a delivery
  size_t users_ GUARDED_BY(mutex_) = 0;  // see Hold
  bool stopping_ GUARDED_BY(mutex_) = false;
  bool dropping_ GUARDED_BY(mutex_) = false;  // a stop ends queued deliveries without running them
};

}  // namespace orvane
