#include "delivery_pool.h"

#include <algorithm>
#include <utility>

#include "message.h"
#include "no_throw.h"
#include "subscription.h"

namespace orvane {

void DeliveryPool::Enqueue(Delivery delivery) noexcept {
  common::MutexLock lock(mutex_);
  try {
    queue_.push_back(std::move(delivery));
  } catch (...) {
    lock.Unlock();
    End(delivery);
    return;
  }
  StartThreadIfNeeded();
  work_.NotifyOne();
}

void DeliveryPool::Enqueue(std::vector<Delivery> deliveries) noexcept {
  for (Delivery& delivery : deliveries) Enqueue(std::move(delivery));
}

void DeliveryPool::StartThreadIfNeeded() {
  // Every waiting delivery gets a thread of its own while there are fewer than kThreads: a callback
  // that blocks never holds back the others.
  if (stopping_ || threads_.size() >= kThreads || queue_.size() <= idle_) return;
  try {
    threads_.emplace_back([this] { Work(); });
    thread_ids_.push_back(threads_.back().get_id());
  } catch (...) {
    // No thread now: the delivery waits for one started later, or for a running thread.
  }
}

void DeliveryPool::Cancel(const Subscription* subscription) noexcept {
  std::vector<Delivery> cancelled;
  {
    common::MutexLock lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->subscription.get() != subscription) {
        ++it;
        continue;
      }
      // One that cannot be moved out (memory exhausted) stays queued: the thread that takes it skips
      // it, the subscription being closed, and ends it.
      if (!NoThrow(false, [&] {
            cancelled.push_back(std::move(*it));
            return true;
          })) {
        break;
      }
      it = queue_.erase(it);
    }
  }
  for (Delivery& delivery : cancelled) End(delivery);
}

void DeliveryPool::Hold() {
  common::MutexLock lock(mutex_);
  ++users_;
}

void DeliveryPool::Drop() {
  {
    common::MutexLock lock(mutex_);
    if (users_ > 0) --users_;
    if (users_ > 0 || thread_ids_.empty() || IsDeliveryThreadLocked()) return;
  }
  Stop(/*deliver_queued=*/true);
}

bool DeliveryPool::IsDeliveryThread() {
  common::MutexLock lock(mutex_);
  return IsDeliveryThreadLocked();
}

bool DeliveryPool::IsDeliveryThreadLocked() {
  return std::find(thread_ids_.begin(), thread_ids_.end(), std::this_thread::get_id()) != thread_ids_.end();
}

size_t DeliveryPool::ThreadCount() {
  common::MutexLock lock(mutex_);
  return thread_ids_.size();
}

void DeliveryPool::Shutdown() {
  if (IsDeliveryThread()) return;  // unloaded from its own callback: nothing can be joined
  Stop(/*deliver_queued=*/false);
}

void DeliveryPool::Stop(bool deliver_queued) {
  common::MutexLock stop(stop_mutex_);
  std::vector<std::thread> joining;
  {
    common::MutexLock lock(mutex_);
    stopping_ = true;
    dropping_ = !deliver_queued;
    joining = std::move(threads_);
    threads_.clear();
    work_.NotifyAll();
  }
  for (std::thread& thread : joining) thread.join();
  std::deque<Delivery> left;
  {
    common::MutexLock lock(mutex_);
    stopping_ = false;
    dropping_ = false;
    thread_ids_.clear();
    // Queued from another thread after the last thread had left: delivered by new threads, unless
    // the library is going.
    if (deliver_queued) {
      for (size_t i = 0; i < queue_.size(); ++i) StartThreadIfNeeded();
    } else {
      left.swap(queue_);
    }
  }
  for (Delivery& delivery : left) End(delivery);
}

void DeliveryPool::Work() {
  common::MutexLock lock(mutex_);
  for (;;) {
    while (queue_.empty() && !stopping_) {
      ++idle_;
      work_.Wait(lock);
      --idle_;
    }
    if (queue_.empty()) return;  // stopping, and nothing is left to deliver
    Delivery delivery = std::move(queue_.front());
    queue_.pop_front();
    const bool run = !dropping_;
    lock.Unlock();
    if (run) Run(delivery);
    End(delivery);
    lock.Lock();
  }
}

void DeliveryPool::Run(Delivery& delivery) noexcept {
  msgbus::message_callback callback = delivery.reply_callback;
  void* context = delivery.reply_context;
  const bool entered = delivery.subscription == nullptr || delivery.subscription->Enter(&callback, &context);
  if (entered && callback != nullptr) NoThrow([&] { callback(delivery.message, context); });
  // The reference goes back before the delivery ends (End): whoever waits for its end (a destroy, a
  // flush) finds the message's count settled.
  delivery.message->release();
  delivery.message = nullptr;
  if (entered && delivery.subscription != nullptr) delivery.subscription->Leave();
}

void DeliveryPool::End(Delivery& delivery) noexcept {
  if (delivery.message != nullptr) delivery.message->release();
  delivery.message = nullptr;
  if (delivery.subscription != nullptr) delivery.subscription->Ended();
  delivery.subscription.reset();
  if (delivery.ticket.tracker != nullptr) delivery.ticket.tracker->Done(delivery.ticket.root);
  delivery.ticket.tracker.reset();
}

}  // namespace orvane
