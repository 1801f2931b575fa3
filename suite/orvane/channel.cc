/*
 * Implements a channel: a map from subscription handles to shared Subscription objects, a post
 * that fans one message out to each current subscription through the delivery pool, and creation
 * and teardown of subscriptions. Each post opens a root on the bus's shared flush tracker sized to
 * the subscriber count, marks done the subscribers that refuse, and queues the rest with one
 * message reference each. Each created subscription holds the pool once, and each removal drops
 * that hold after closing the subscription.
 */
#include "channel.h"

#include <utility>
#include <vector>

#include "host/errors.h"
#include "message.h"
#include "no_throw.h"
#include "subscription.h"

namespace orvane {

Channel::Channel(std::string name, DeliveryPool& pool, std::shared_ptr<FlushTracker> tracker)
    : name_(std::move(name)), pool_(pool), tracker_(std::move(tracker)) {}

uint32_t Channel::post(msgbus::imessage* message) {
  if (message == nullptr) return winerr::kInvalidParameter;
  auto* sent = static_cast<Message*>(message);
  // A message with a send error is refused before any subscription is touched.
  if (const uint32_t error = sent->SendError(); error != winerr::kSuccess) return error;
  return NoThrow(winerr::kOutOfMemory, [&] {
    std::vector<std::shared_ptr<Subscription>> targets;
    {
      common::MutexLock lock(mutex_);
      // Targets are copied under the lock and delivered outside it: a subscription created later
      // misses this post, and one destroyed meanwhile is still held by its shared_ptr.
      targets.reserve(subscriptions_.size());
      for (const auto& [handle, subscription] : subscriptions_) targets.push_back(subscription);
    }
    std::vector<Delivery> deliveries(targets.size());
    const FlushTicket ticket{tracker_, tracker_->Open(targets.size())};
    // From here on nothing throws: every delivery counted is queued, or ended by the pool.
    const size_t subscribed = targets.size();
    // Refusing subscriptions are removed and counted done at once: with 3 subscribed and 1
    // refusing, the root opens with 3, Done gets 1 and 2 deliveries are queued.
    std::erase_if(targets, [](const std::shared_ptr<Subscription>& target) { return !target->TakeDelivery(); });
    tracker_->Done(ticket.root, subscribed - targets.size());
    // The vector was allocated at full size before the ticket opened; shrinking it cannot throw.
    deliveries.resize(targets.size());
    sent->SetTicket(ticket);
    for (size_t i = 0; i < targets.size(); ++i) {
      // Each queued delivery takes its own reference to the message.
      sent->add_ref();
      deliveries[i].message = sent;
      deliveries[i].subscription = std::move(targets[i]);
      deliveries[i].ticket = ticket;
    }
    pool_.Enqueue(std::move(deliveries));
    return winerr::kSuccess;
  });
}

msgbus::isubscription* Channel::create_subscription() {
  return NoThrow<msgbus::isubscription*>(nullptr, [&] {
    // The subscription's raw address is the handle callers later pass to destroy_subscription.
    auto subscription = std::make_shared<Subscription>(this);
    msgbus::isubscription* handle = subscription.get();
    {
      common::MutexLock lock(mutex_);
      subscriptions_.emplace(handle, std::move(subscription));
    }
    // One pool hold per live subscription; destroy_subscription and CloseAllSubscriptions drop it
    // once each.
    pool_.Hold();
    return handle;
  });
}

void Channel::destroy_subscription(msgbus::isubscription* subscription) {
  std::shared_ptr<Subscription> gone;
  {
    common::MutexLock lock(mutex_);
    const auto it = subscriptions_.find(subscription);
    // An unknown or already destroyed handle is ignored.
    if (it == subscriptions_.end()) return;
    gone = std::move(it->second);
    subscriptions_.erase(it);
  }
  // The entry is out of the map before Close, so new posts no longer reach it, and Close runs
  // without the lock.
  gone->Close(pool_);
  pool_.Drop();
}

void Channel::CloseAllSubscriptions(std::vector<std::shared_ptr<Subscription>>& closed) {
  std::map<msgbus::isubscription*, std::shared_ptr<Subscription>> gone;
  {
    common::MutexLock lock(mutex_);
    // Swapping empties the map in one step; posts that start later find no subscriptions.
    gone.swap(subscriptions_);
  }
  // All subscriptions are closed before any is handed over; NoThrow keeps the second loop going
  // when push_back throws, so every pool hold is still dropped.
  for (auto& [handle, subscription] : gone) subscription->Close(pool_);
  for (auto& entry : gone) {
    NoThrow([&] { closed.push_back(std::move(entry.second)); });
    pool_.Drop();
  }
}

}  // namespace orvane
