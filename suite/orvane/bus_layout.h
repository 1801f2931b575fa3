#pragma once
// How a private bus is laid out, as create_bus reads it from the configuration during the call. There
// is no transport behind the endpoints: their addresses, routes and flags are kept as data, reported
// by OrvaneBusLayout.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bus/msgbus.h"

namespace orvane {

struct ChannelBinding {
  std::string channel;
  std::string endpoint_address;
  uint32_t binding_flags = 0;
  uint32_t endpoint_flags = 0;
};

struct Route {
  std::string name;
  std::string endpoint_address;
  uint32_t route_flags = 0;
  uint32_t endpoint_flags = 0;
  std::string route_name;
  std::string target;
};

struct BusLayout {
  uint32_t flags = 0;
  std::vector<std::string> channels;  // each once, in the configuration's order
  std::vector<ChannelBinding> channel_bindings;
  std::vector<Route> routes;
  std::vector<std::u16string> wide_strings;  // only from a configuration that answers ibus_config2
};

// Longer lists make a configuration unusable: one whose "next" never answers false would otherwise
// hold create_bus forever.
inline constexpr uint32_t kMaxLayoutEntries = 4096;

// The layout `config` describes, or nothing when it is unusable: a channel without a name, or a list
// longer than kMaxLayoutEntries. Other strings a configuration leaves null are kept as empty.
std::optional<BusLayout> ReadLayout(msgbus::ibus_config& config);

// The layout as OrvaneBusLayout reports it (orvane_diagnostics.h).
std::string LayoutJson(const BusLayout& layout);

}  // namespace orvane
