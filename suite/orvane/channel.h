#pragma once
// One channel of a bus and its subscriptions.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bus/msgbus.h"
#include "common/mutex.h"
#include "delivery_pool.h"
#include "flush_tracker.h"

namespace orvane {

class Subscription;

class Channel final : public msgbus::ichannel {
 public:
  Channel(std::string name, DeliveryPool& pool, std::shared_ptr<FlushTracker> tracker);
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  const char* name() override { return name_.c_str(); }
  // Queues one delivery for every subscription that has a callback now.
  uint32_t post(msgbus::imessage* message) override EXCLUDES(mutex_);
  msgbus::isubscription* create_subscription() override EXCLUDES(mutex_);
  // Ends the deliveries still queued for it and waits for its callbacks running on other threads
  // (Subscription::Close), then lets go of its user of the threads (which may stop them). Nothing for
  // a subscription this channel does not hold (null, destroyed, another channel's).
  void destroy_subscription(msgbus::isubscription* subscription) override EXCLUDES(mutex_);

  // Closes every subscription as destroy_subscription does, for the destruction of the bus, and
  // hands them to `closed`: their handles stay valid (see Library::DestroyBus).
  void CloseAllSubscriptions(std::vector<std::shared_ptr<Subscription>>& closed) EXCLUDES(mutex_);

 private:
  const std::string name_;
  DeliveryPool& pool_;
  const std::shared_ptr<FlushTracker> tracker_;
  common::Mutex mutex_;
  std::map<msgbus::isubscription*, std::shared_ptr<Subscription>> subscriptions_ GUARDED_BY(mutex_);
};

}  // namespace orvane
