/*
 * Names, lays out and posts on the alert bus. PipeName builds the endpoint address once, and
 * Definition uses it as the address of the bus's only endpoint. NotifyAlertExpired opens the bus
 * by kName, takes its channel of the same name and posts one committed message. When open_bus
 * finds no bus, or any later step fails, the step is logged and the answer is false.
 */
#include "bus/domains_leaks_bus.h"

#include <system_error>

#include "bus/bus.h"
#include "bus/message.h"
#include "bus/user_sid.h"
#include "common/logging.h"
#include "platform/text.h"

namespace dmns_leaks {
namespace {

constexpr const char* kPipePrefix = "\\\\.\\PIPE\\local\\msgbus\\qvagent_rift_alert_";
constexpr uint32_t kBindingFlags = 3;

}  // namespace

const std::string& DomainsLeaksBus::PipeName() {
  // A function-local static is initialised once, even when several threads make the first call, so
  // every caller sees the same address. The SID error is dropped, which leaves the prefix alone.
  static const std::string name = [] {
    std::error_code error;
    return kPipePrefix + msgbus::user_sid_string(error);
  }();
  return name;
}

msgbus::bus_definition DomainsLeaksBus::Definition() {
  return {.name = kName,
          .flags = 0,
          .channels = {kName},
          .endpoints = {{.address = PipeName(), .flags = 0, .bindings = {{kName, kBindingFlags}}, .routes = {}}}};
}

bool DomainsLeaksBus::NotifyAlertExpired() {
  static constexpr const char16_t* kFunction = u"DomainsLeaksBus::NotifyAlertExpired";
  const std::u16string name = platform::Utf8ToUtf16(kName);
  msgbus::ibus* bus = msgbus::open_bus(kName);
  if (bus == nullptr) {
    logging::LogError(kFunction, u"failed get_bus name=" + name);
    return false;
  }
  msgbus::ichannel* channel = bus->core()->get_channel(kName);
  if (channel == nullptr) {
    logging::LogError(kFunction, u"failed get_channel name=" + name);
    return false;
  }
  const msgbus::message_ptr message = msgbus::acquire_message(bus);
  if (!message) {
    logging::LogError(kFunction, u"acquire_message failed");
    return false;
  }
  message->set_string(msgbus::keys::kModule, kName);
  message->set_string(msgbus::keys::kMethod, "expired");
  message->commit();
  // A non-zero result from post is the library's error number; zero is success.
  if (const uint32_t result = channel->post(message.get())) {
    logging::LogError(kFunction, u"post msg err=", result);
    return false;
  }
  return true;
}

}  // namespace dmns_leaks
