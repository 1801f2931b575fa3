#pragma once
// One subscription to a channel: its callback, its deliveries not ended yet, and which threads run
// its callback now.
//
// Its channel holds it, and so does every delivery made for it, so a callback that ends its own
// subscription (or its bus) still returns into a live object.

#include <cstddef>
#include <thread>
#include <vector>

#include "bus/msgbus.h"
#include "common/mutex.h"

namespace orvane {

class DeliveryPool;

class Subscription final : public msgbus::isubscription {
 public:
  explicit Subscription(msgbus::ichannel* channel) : channel_(channel) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  msgbus::ichannel* channel() override EXCLUDES(mutex_);
  uint32_t set_callback(msgbus::message_callback callback, void* context, uint32_t flags) override EXCLUDES(mutex_);

  // A post makes a delivery for the subscription: false when it has no callback (or is closed).
  // Otherwise the delivery counts until Ended.
  bool TakeDelivery() EXCLUDES(mutex_);
  // A delivery starts: false once the subscription is closed or while it has no callback; otherwise
  // answers the callback to run and counts it as running on this thread until Leave.
  bool Enter(msgbus::message_callback* callback, void** context) EXCLUDES(mutex_);
  void Leave() EXCLUDES(mutex_);
  // A delivery ended, its reference given back.
  void Ended() EXCLUDES(mutex_);

  // No callback starts afterwards, and the deliveries still queued are ended. Returns once none of its
  // deliveries is left but one whose callback runs on the calling thread (a callback closing its own
  // subscription is not waited for): none runs on another thread, and none holds a reference.
  void Close(DeliveryPool& pool) EXCLUDES(mutex_);

 private:
  size_t RunningHere() REQUIRES(mutex_);

  common::Mutex mutex_;
  common::CondVar ended_;
  msgbus::ichannel* channel_ GUARDED_BY(mutex_);  // null once closed
  msgbus::message_callback callback_ GUARDED_BY(mutex_) = nullptr;
  void* context_ GUARDED_BY(mutex_) = nullptr;
  bool closed_ GUARDED_BY(mutex_) = false;
  size_t deliveries_ GUARDED_BY(mutex_) = 0;                 // made and not ended
  std::vector<std::thread::id> running_ GUARDED_BY(mutex_);  // one entry per callback running
};

}  // namespace orvane
