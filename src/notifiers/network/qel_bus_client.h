#pragma once
// The notifier's client of the online-banking protection on the default bus: it joins the channel
// "cl.tolmar.actions", hands on every message of the module "online.banking" (the notifier's own
// records among them), and posts records there under its own name.
//
// Threads: received messages are handed on on the bus's delivery threads, several at once. Sending is
// safe from any thread. Once the client is destroyed nothing is handed on or will be.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "bus/msgbus.h"
#include "bus/subscription.h"

namespace qel {

inline constexpr const char* kChannelName = "cl.tolmar.actions";
inline constexpr const char* kModuleName = "online.banking";
inline constexpr const char* kMethodName = "onlinebankingmsg-message";
// What a message of the notifier carries as its message type.
inline constexpr int32_t kOwnMessageType = 2;

class QelBusClient {
 public:
  // Called with each message of the module, borrowed for the call.
  using Receiver = void (*)(msgbus::imessage* message, void* context);

  // A client on the default bus, named after this process; null when the bus, the channel or the
  // subscription is missing.
  static std::unique_ptr<QelBusClient> Open(Receiver receiver, void* context);

  QelBusClient(const QelBusClient&) = delete;
  QelBusClient& operator=(const QelBusClient&) = delete;
  // Closes the subscription first.
  ~QelBusClient() { subscription_.close(); }

  // Posts a message of encapsulated type `type` carrying `record` (none when empty). The post's
  // result; 0xFFFFFFFF when no message could be made.
  uint32_t Send(int32_t type, std::span<const uint8_t> record) const;

  // "online.banking.notificational(<process id>)".
  const std::string& name() const { return name_; }

 private:
  QelBusClient(Receiver receiver, void* context, const msgbus::channel_ref& channel);
  static void Dispatch(msgbus::imessage* message, void* context);

  const Receiver receiver_;
  void* const context_;
  const std::string name_;
  const msgbus::channel_ref channel_;
  msgbus::subscription subscription_;
};

}  // namespace qel
