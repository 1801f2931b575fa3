#pragma once
// One bus: its channels by name, its messages' maker, and what its flush waits for. The default bus
// starts without channels (the serving side offers them); a private bus starts with the channels of
// its configuration, and may be offered more.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bus/msgbus.h"
#include "bus_layout.h"
#include "channel.h"
#include "common/mutex.h"
#include "delivery_pool.h"
#include "flush_tracker.h"
#include "message_arena.h"

namespace orvane {

class Bus final : public msgbus::ibus, public msgbus::ibus_core {
 public:
  Bus(DeliveryPool& pool, MessageArena& arena, BusLayout layout);
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // Answers ibus and IQvBaseInterface.
  void* QueryInterface(const qv::Guid& iid) override;
  msgbus::ibus_core* core() override { return this; }

  msgbus::imessage* acquire_message(uint32_t flags) override;
  uint32_t open_channel(const char* name) override EXCLUDES(mutex_);
  msgbus::ichannel* get_channel(const char* name) override EXCLUDES(mutex_);
  // Null for a null or empty name.
  msgbus::ichannel* create_channel(const char* name) override EXCLUDES(mutex_);
  // On a delivery thread it cannot wait (the delivery it runs would be among those waited for), and
  // returns at once.
  void flush() override;

  IQvBaseInterface* Root() { return static_cast<msgbus::ibus*>(this); }
  const BusLayout& layout() const { return layout_; }
  // Closes every subscription of every channel, waiting as destroy_subscription does, and answers
  // them: the first step of destroying the bus.
  std::vector<std::shared_ptr<Subscription>> CloseAllSubscriptions() EXCLUDES(mutex_);

 private:
  Channel* Find(const char* name) EXCLUDES(mutex_);

  DeliveryPool& pool_;
  MessageArena& arena_;
  const BusLayout layout_;
  const std::shared_ptr<FlushTracker> tracker_ = std::make_shared<FlushTracker>();
  common::Mutex mutex_;
  std::map<std::string, std::unique_ptr<Channel>, std::less<>> channels_ GUARDED_BY(mutex_);
};

}  // namespace orvane
