/*
 * Subscribes a client to the firewall channel and routes each delivered message. A message
 * carrying an async response token goes to the reply handler waiting under that token. Any other
 * message goes to the handler registered for its method, or to the catch-all. Method handlers live
 * in a map under a reader-writer lock, and awaited replies live in a second map under a plain
 * mutex.
 */
#include "notifiers/network/firewall_comm_client.h"

#include <optional>

#include "bus/message.h"
#include "common/exception_guard.h"
#include "notifiers/network/firewall_comm_exception.h"

namespace firewall::comm {

std::unique_ptr<client> client::create(msgbus::ibus* bus) {
  if (bus == nullptr) throw initialization_error(u"msgbus missing");
  msgbus::ibus_core* core = bus->core();
  core->open_channel(kChannelName);  // the channel may exist all the same: get_channel tells
  msgbus::ichannel* channel = core->get_channel(kChannelName);
  if (channel == nullptr) throw initialization_error(u"failed to get channel");
  const msgbus::channel_ref ref{bus, channel};
  msgbus::subscription subscription = msgbus::make_subscription(ref);
  if (!subscription) throw initialization_error(u"failed to create subscription");
  std::unique_ptr<client> made(new client(ref, std::move(subscription)));
  // The client subscribes only after the unique_ptr owns it, so the context pointer given to the
  // bus always refers to a fully built client.
  msgbus::subscribe(made->subscription_, &client::dispatch, made.get());
  return made;
}

client::~client() { subscription_.close(); }

void client::register_method(const std::string& method, method_handler handler, void* context) {
  common::WriterLock lock(method_lock_);
  methods_[method] = {handler, context};
}

void client::await_reply(const std::string& token, std::unique_ptr<reply_handler> handler) {
  common::MutexLock lock(pending_lock_);
  pending_[token] = std::move(handler);
}

void client::clear() {
  {
    common::WriterLock lock(method_lock_);
    methods_.clear();
  }
  common::MutexLock lock(pending_lock_);
  pending_.clear();
}

void client::dispatch(msgbus::imessage* message, void* context) {
  // This static trampoline turns the bus's void* context back into the client and runs on_message
  // through common::Guarded.
  common::Guarded(u"firewall::comm::client::dispatch", [&] { static_cast<client*>(context)->on_message(message); });
}

void client::on_message(msgbus::imessage* message) {
  using namespace msgbus::keys;
  // A message that lacks a module key or a method key, or whose module is not "firewall", is
  // dropped without any notice.
  if (!message->has(kModule, msgbus::kAnyType) || !message->has(kMethod, msgbus::kAnyType)) return;
  if (msgbus::read_string(message, kModule) != kModuleName) return;
  const std::optional<std::string> method = msgbus::read_string(message, kMethod);
  if (!method) return;
  if (message->has(kAsyncResponseToken, msgbus::kAnyType)) {
    // A reply to a request of ours: never a method's business.
    if (const std::optional<std::string> token = msgbus::read_string(message, kAsyncResponseToken)) {
      on_reply(*token, message);
    }
    return;
  }
  common::ReaderLock lock(method_lock_);
  auto found = methods_.find(*method);
  // An unknown method falls back to the "*" handler. When neither is registered, the message is
  // dropped.
  if (found == methods_.end()) found = methods_.find(kCatchAllMethod);
  if (found != methods_.end()) found->second.handler(message, found->second.context);
}

void client::on_reply(const std::string& token, msgbus::imessage* message) {
  common::MutexLock lock(pending_lock_);
  const auto found = pending_.find(token);
  if (found == pending_.end()) return;
  // The reply handler runs while pending_lock_ is held, so replies are handled one at a time.
  // Erasing the entry afterwards destroys the handler, so a second reply with the same token finds
  // nothing and is ignored.
  found->second->on_reply(message);
  pending_.erase(found);
}

}  // namespace firewall::comm
