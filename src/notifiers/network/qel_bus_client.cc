/*
 * Connects the online-banking notifier to its message bus channel. Open opens the bus and channel,
 * subscribes Dispatch with the client as context, and gives null on any failure. Send posts a
 * record in the module's message format, and Dispatch passes messages of its module to the
 * receiver.
 */
#include "notifiers/network/qel_bus_client.h"

#include "bus/bus.h"
#include "bus/message.h"
#include "common/exception_guard.h"
#include "common/utf.h"
#include "common/wformat.h"
#include "platform/process.h"

namespace qel {
namespace {

constexpr uint32_t kNotSent = 0xFFFFFFFF;

std::string ClientName() {
  // The process id gives each process its own source name.
  return common::Utf16ToUtf8(
      common::FormatWideArgs(u"%s(%d)", u"online.banking.notificational", platform::CurrentProcessId()));
}

}  // namespace

QelBusClient::QelBusClient(Receiver receiver, void* context, const msgbus::channel_ref& channel)
    : receiver_(receiver), context_(context), name_(ClientName()), channel_(channel) {}

std::unique_ptr<QelBusClient> QelBusClient::Open(Receiver receiver, void* context) {
  msgbus::ibus* bus = msgbus::open_bus(nullptr);
  if (bus == nullptr) return nullptr;
  msgbus::ibus_core* core = bus->core();
  if (core->open_channel(kChannelName) == 0) return nullptr;
  msgbus::ichannel* channel = core->get_channel(kChannelName);
  if (channel == nullptr) return nullptr;
  // The client is made before subscribing because its address is the dispatch context; on any
  // later failure the unique_ptr deletes it.
  std::unique_ptr<QelBusClient> client(new QelBusClient(receiver, context, {bus, channel}));
  client->subscription_ = msgbus::make_subscription(client->channel_);
  if (!client->subscription_) return nullptr;
  if (msgbus::subscribe(client->subscription_, &QelBusClient::Dispatch, client.get()) != 0) return nullptr;
  return client;
}

uint32_t QelBusClient::Send(int32_t type, std::span<const uint8_t> record) const {
  using namespace msgbus::keys;
  const msgbus::message_ptr message = msgbus::acquire_message(channel_.bus);
  // Gives kNotSent when no message can be acquired, and otherwise whatever post returns.
  if (!message) return kNotSent;
  message->set_string(kModule, kModuleName);
  message->set_string(kMethod, kMethodName);
  message->set_string(kSource, name_.c_str());
  message->set_int32(kOnlineBankingType, kOwnMessageType);
  message->set_int32(kOnlineBankingEncapType, type);
  // An empty record sends no data field.
  if (!record.empty()) {
    message->set_binary(kOnlineBankingData, record.data(), static_cast<uint32_t>(record.size()));
  }
  message->commit();
  return channel_.channel->post(message.get());
}

void QelBusClient::Dispatch(msgbus::imessage* message, void* context) {
  common::Guarded(u"QelNotifier::qelmsgbusCallback", [&] {
    const auto* client = static_cast<const QelBusClient*>(context);
    // Messages from other modules are dropped before they reach the receiver.
    if (msgbus::read_string(message, msgbus::keys::kModule) != kModuleName) return;
    client->receiver_(message, client->context_);
  });
}

}  // namespace qel
