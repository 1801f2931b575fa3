/*
 * Keeps one subscription's callback and its delivery count under its mutex. A post counts a
 * delivery with TakeDelivery. The delivery thread brackets the callback with Enter and Leave.
 * Ended lowers the count and wakes Close, which waits for it to drop.
 */
#include "subscription.h"

#include <algorithm>

#include "delivery_pool.h"
#include "host/errors.h"

namespace orvane {

msgbus::ichannel* Subscription::channel() {
  common::MutexLock lock(mutex_);
  return channel_;
}

uint32_t Subscription::set_callback(msgbus::message_callback callback, void* context, uint32_t flags) {
  // Only flags of 0 are accepted.
  if (flags != 0) return winerr::kInvalidParameter;
  common::MutexLock lock(mutex_);
  // Once closed, the callback can no longer be replaced.
  if (closed_) return winerr::kInvalidState;
  callback_ = callback;
  context_ = context;
  return winerr::kSuccess;
}

bool Subscription::TakeDelivery() {
  common::MutexLock lock(mutex_);
  if (closed_ || callback_ == nullptr) return false;
  ++deliveries_;
  return true;
}

bool Subscription::Enter(msgbus::message_callback* callback, void** context) {
  common::MutexLock lock(mutex_);
  if (closed_ || callback_ == nullptr) return false;
  try {
    // The thread id lets Close tell its own running callback from others.
    running_.push_back(std::this_thread::get_id());
  } catch (...) {
    return false;  // out of memory: this delivery is dropped rather than run uncounted
  }
  *callback = callback_;
  *context = context_;
  return true;
}

void Subscription::Leave() {
  common::MutexLock lock(mutex_);
  const auto it = std::find(running_.begin(), running_.end(), std::this_thread::get_id());
  if (it != running_.end()) running_.erase(it);
}

void Subscription::Ended() {
  common::MutexLock lock(mutex_);
  // The check keeps the unsigned count from wrapping below zero.
  if (deliveries_ > 0) --deliveries_;
  ended_.NotifyAll();
}

size_t Subscription::RunningHere() {
  return static_cast<size_t>(std::count(running_.begin(), running_.end(), std::this_thread::get_id()));
}

void Subscription::Close(DeliveryPool& pool) {
  {
    common::MutexLock lock(mutex_);
    closed_ = true;
    channel_ = nullptr;
  }
  // Queued deliveries would only be skipped: ending them now gives their references back at once.
  pool.Cancel(this);
  // Waits until the only deliveries left run on this thread. For example, a callback closing its
  // own subscription sees deliveries_ 1 and RunningHere 1, so it returns at once.
  common::MutexLock lock(mutex_);
  while (deliveries_ > RunningHere()) ended_.Wait(lock);
}

}  // namespace orvane
