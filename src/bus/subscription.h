#pragma once
// Channels opened on a bus and subscriptions to them.

#include <cstdint>
#include <utility>

#include "bus/msgbus.h"

namespace msgbus {

// An opened channel and its bus; neither is counted.
struct channel_ref {
  ibus* bus = nullptr;
  ichannel* channel = nullptr;
};

// One subscription to a channel, closed when emptied. Move only. Once close() returns, none of its
// callbacks runs on another thread or will start.
class subscription {
 public:
  subscription() = default;
  subscription(ibus* bus, isubscription* handle) : bus_(bus), handle_(handle) {}
  subscription(subscription&& other) noexcept
      : bus_(std::exchange(other.bus_, nullptr)), handle_(std::exchange(other.handle_, nullptr)) {}
  subscription& operator=(subscription&& other) noexcept {
    if (this != &other) {
      close();
      bus_ = std::exchange(other.bus_, nullptr);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  subscription(const subscription&) = delete;
  subscription& operator=(const subscription&) = delete;
  ~subscription() { close(); }

  // Destroys the subscription on its channel; nothing when empty. Not from one of its callbacks.
  void close();

  explicit operator bool() const { return handle_ != nullptr; }
  isubscription* get() const { return handle_; }
  ibus* bus() const { return bus_; }

 private:
  ibus* bus_ = nullptr;
  isubscription* handle_ = nullptr;
};

// A new subscription to `channel`; empty when the channel makes none.
subscription make_subscription(const channel_ref& channel);

// From now on `callback` runs with each message of the channel, on the bus's delivery threads; the
// result of set_callback.
uint32_t subscribe(subscription& target, message_callback callback, void* context);

}  // namespace msgbus
