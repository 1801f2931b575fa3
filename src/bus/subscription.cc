/*
 * Wraps the library's subscription handles: make_subscription creates one on a channel, subscribe
 * installs its callback, and close destroys it on its channel.
 */
#include "bus/subscription.h"

#include "host/errors.h"

namespace msgbus {

void subscription::close() {
  // Both fields are cleared first, so a second close, or the destructor after close, does nothing.
  isubscription* handle = std::exchange(handle_, nullptr);
  bus_ = nullptr;
  if (handle == nullptr) return;
  if (ichannel* channel = handle->channel()) channel->destroy_subscription(handle);
}

subscription make_subscription(const channel_ref& channel) {
  if (channel.channel == nullptr) return {};
  isubscription* handle = channel.channel->create_subscription();
  return handle != nullptr ? subscription(channel.bus, handle) : subscription();
}

uint32_t subscribe(subscription& target, message_callback callback, void* context) {
  if (!target) return winerr::kInvalidParameter;
  return target.get()->set_callback(callback, context, 0);
}

}  // namespace msgbus
