#pragma once
// The firewall's request channel: the firewall posts its requests on "cl.tolmar.events" of the
// default bus, addressed to the module "firewall". The client keeps only those, hands a reply to an
// asynchronous request to whoever waits for its token, and every other message to the handler of
// its method, or to the catch-all handler "*".
//
// Threads: messages are dispatched on the bus's delivery threads, several at once. Method handlers
// run under the shared side of the method lock, so several may run together; registering and
// clearing take the exclusive side and so wait for running handlers: a handler must not register or
// clear. Once the client is destroyed no handler runs or will start.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "bus/msgbus.h"
#include "bus/subscription.h"
#include "common/mutex.h"

namespace firewall::comm {

inline constexpr const char* kChannelName = "cl.tolmar.events";
inline constexpr const char* kModuleName = "firewall";
inline constexpr const char* kCatchAllMethod = "*";

using method_handler = void (*)(msgbus::imessage* message, void* context);

// Whoever waits for the reply to an asynchronous request.
class reply_handler {
 public:
  virtual ~reply_handler() = default;
  // Called once, on a delivery thread, with the reply (borrowed for the call).
  virtual void on_reply(msgbus::imessage* reply) = 0;
};

class client {
 public:
  // A client subscribed to the channel on `bus` (the default bus; null when there is none). Throws
  // initialization_error: "msgbus missing", "failed to get channel", "failed to create subscription".
  static std::unique_ptr<client> create(msgbus::ibus* bus);

  client(const client&) = delete;
  client& operator=(const client&) = delete;
  // Closes the subscription first: no dispatch runs once this returns.
  ~client();

  // Handles `method` ("*": every method no other handler takes) by `handler` with `context`,
  // replacing a handler registered before.
  void register_method(const std::string& method, method_handler handler, void* context) EXCLUDES(method_lock_);
  // Gives `handler` the reply carrying `token`, once.
  void await_reply(const std::string& token, std::unique_ptr<reply_handler> handler) EXCLUDES(pending_lock_);
  // Forgets every method handler, then every reply awaited.
  void clear() EXCLUDES(method_lock_, pending_lock_);

  const msgbus::channel_ref& channel() const { return channel_; }

 private:
  struct registered_handler {
    method_handler handler = nullptr;
    void* context = nullptr;
  };

  client(const msgbus::channel_ref& channel, msgbus::subscription subscription)
      : channel_(channel), subscription_(std::move(subscription)) {}

  static void dispatch(msgbus::imessage* message, void* context);
  void on_message(msgbus::imessage* message) EXCLUDES(method_lock_, pending_lock_);
  void on_reply(const std::string& token, msgbus::imessage* message) EXCLUDES(pending_lock_);

  common::SharedMutex method_lock_;
  common::Mutex pending_lock_;
  std::unordered_map<std::string, registered_handler> methods_ GUARDED_BY(method_lock_);
  std::unordered_map<std::string, std::unique_ptr<reply_handler>> pending_ GUARDED_BY(pending_lock_);
  msgbus::channel_ref channel_;
  msgbus::subscription subscription_;
};

}  // namespace firewall::comm
