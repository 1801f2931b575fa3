/*
 * Implements one bus: a name-keyed map of channels that share the bus's delivery pool and flush
 * tracker, with messages taken from the arena. The constructor creates the configured channels,
 * lookups and creation lock the map, and flush waits on the shared tracker. CloseAllSubscriptions
 * empties every channel's subscriptions while the channels themselves remain.
 */
#include "bus.h"

#include <string_view>
#include <vector>

#include "no_throw.h"

namespace orvane {

Bus::Bus(DeliveryPool& pool, MessageArena& arena, BusLayout layout)
    : pool_(pool), arena_(arena), layout_(std::move(layout)) {
  // emplace keeps the first channel for a repeated name; the layout already holds each name once.
  common::MutexLock lock(mutex_);
  for (const std::string& name : layout_.channels)
    channels_.emplace(name, std::make_unique<Channel>(name, pool_, tracker_));
}

void* Bus::QueryInterface(const qv::Guid& iid) {
  if (iid == msgbus::ibus::iid) return static_cast<msgbus::ibus*>(this);
  if (iid == IQvBaseInterface::iid) return Root();
  return nullptr;
}

// Only flags 0 is served; any other flags answer null.
msgbus::imessage* Bus::acquire_message(uint32_t flags) { return flags == 0 ? arena_.Acquire() : nullptr; }

Channel* Bus::Find(const char* name) {
  if (name == nullptr) return nullptr;
  common::MutexLock lock(mutex_);
  // The std::less<> comparator lets a string_view search the map without building a std::string.
  const auto it = channels_.find(std::string_view(name));
  return it != channels_.end() ? it->second.get() : nullptr;
}

// 1 when the channel exists, 0 otherwise; it never creates one.
uint32_t Bus::open_channel(const char* name) { return Find(name) != nullptr ? 1 : 0; }

msgbus::ichannel* Bus::get_channel(const char* name) { return Find(name); }

msgbus::ichannel* Bus::create_channel(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  return NoThrow<msgbus::ichannel*>(nullptr, [&]() -> msgbus::ichannel* {
    common::MutexLock lock(mutex_);
    // An existing channel is returned as it is, so creating a name twice yields the same channel;
    // NoThrow turns a thrown allocation into null.
    auto& channel = channels_[name];
    if (channel == nullptr) channel = std::make_unique<Channel>(name, pool_, tracker_);
    return channel.get();
  });
}

void Bus::flush() {
  if (pool_.IsDeliveryThread()) return;
  // Every channel of this bus counts its deliveries on this same tracker, so the wait covers posts
  // made through any of them.
  tracker_->WaitForEarlierRoots();
}

std::vector<std::shared_ptr<Subscription>> Bus::CloseAllSubscriptions() {
  std::vector<Channel*> channels;
  {
    common::MutexLock lock(mutex_);
    // Closing waits for deliveries, so it runs after the lock is released; the pointers stay valid
    // because the bus never erases a channel.
    for (const auto& [name, channel] : channels_) channels.push_back(channel.get());
  }
  // The channels stay while the bus does; only their subscriptions go.
  std::vector<std::shared_ptr<Subscription>> closed;
  for (Channel* channel : channels) channel->CloseAllSubscriptions(closed);
  return closed;
}

}  // namespace orvane
