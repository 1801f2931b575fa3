/*
 * Copies a private bus's configuration into a BusLayout by walking its channel, binding and route
 * lists, plus the wide strings when ibus_config2 is offered, and renders a layout back as JSON.
 * Each list is pulled through ReadList, which caps the entries it takes; an overlong list or an
 * unnamed channel makes the whole configuration unusable. Null strings become empty, and repeated
 * channel names are kept once.
 */
#include "bus_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/text.h"

namespace orvane {
namespace {

// Maps null to an empty string.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// Walks one list of the configuration: `next(&index)` reads the entry at index, false past the end.
// False when the list is too long.
template <class Next>
bool ReadList(Next next) {
  uint32_t index = 0;
  // The cap is tested after each successful read: exactly kMaxLayoutEntries entries pass, and
  // reading a 4097th returns false. The index is passed by pointer to the configuration's next
  // call and changed only there.
  for (uint32_t count = 0; next(&index); ++count) {
    if (count >= kMaxLayoutEntries) return false;
  }
  return true;
}

}  // namespace

std::optional<BusLayout> ReadLayout(msgbus::ibus_config& config) {
  BusLayout layout;
  layout.flags = config.flags();
  // An unnamed channel does not stop the walk; it is noted and the layout refused once the list
  // ends, so the length cap still applies.
  bool named = true;
  const bool channels_read = ReadList([&](uint32_t* index) {
    const char* name = nullptr;
    if (!config.next_channel(index, &name)) return false;
    if (name == nullptr || *name == '\0')
      named = false;
    else if (std::find(layout.channels.begin(), layout.channels.end(), name) == layout.channels.end())
      layout.channels.emplace_back(name);
    return true;
  });
  if (!channels_read || !named) return std::nullopt;

  const bool bindings_read = ReadList([&](uint32_t* index) {
    const char* channel = nullptr;
    const char* address = nullptr;
    ChannelBinding binding;
    if (!config.next_channel_binding(index, &channel, &address, &binding.binding_flags, &binding.endpoint_flags))
      return false;
    binding.channel = Text(channel);
    binding.endpoint_address = Text(address);
    layout.channel_bindings.push_back(std::move(binding));
    return true;
  });
  if (!bindings_read) return std::nullopt;

  const bool routes_read = ReadList([&](uint32_t* index) {
    const char* name = nullptr;
    const char* address = nullptr;
    const char* route_name = nullptr;
    const char* target = nullptr;
    Route route;
    if (!config.next_route(index, &name, &address, &route.route_flags, &route.endpoint_flags, &route_name, &target))
      return false;
    route.name = Text(name);
    route.endpoint_address = Text(address);
    route.route_name = Text(route_name);
    route.target = Text(target);
    layout.routes.push_back(std::move(route));
    return true;
  });
  if (!routes_read) return std::nullopt;

  // ibus_config2 is optional: without it wide_strings stays empty and the layout is still valid.
  if (auto* config2 = static_cast<msgbus::ibus_config2*>(config.QueryInterface(msgbus::ibus_config2::iid))) {
    const bool strings_read = ReadList([&](uint32_t* index) {
      const char16_t* text = nullptr;
      if (!config2->next_wide_string(index, &text)) return false;
      // A null wide string is kept as an empty entry, so the list keeps its length and positions.
      layout.wide_strings.emplace_back(text != nullptr ? text : u"");
      return true;
    });
    if (!strings_read) return std::nullopt;
  }
  return layout;
}

std::string LayoutJson(const BusLayout& layout) {
  // nlohmann's default object sorts its keys, so the output order does not follow this code.
  nlohmann::json json = {{"flags", layout.flags}, {"channels", layout.channels}};
  // Assigning an empty array first makes the key appear as [] even when there are no bindings.
  json["channel_bindings"] = nlohmann::json::array();
  for (const ChannelBinding& binding : layout.channel_bindings) {
    json["channel_bindings"].push_back({{"channel", binding.channel},
                                        {"endpoint_address", binding.endpoint_address},
                                        {"binding_flags", binding.binding_flags},
                                        {"endpoint_flags", binding.endpoint_flags}});
  }
  json["routes"] = nlohmann::json::array();
  for (const Route& route : layout.routes) {
    json["routes"].push_back({{"name", route.name},
                              {"endpoint_address", route.endpoint_address},
                              {"route_flags", route.route_flags},
                              {"endpoint_flags", route.endpoint_flags},
                              {"route_name", route.route_name},
                              {"target", route.target}});
  }
  json["wide_strings"] = nlohmann::json::array();
  // Converted from UTF-16 so the output is UTF-8 throughout.
  for (const std::u16string& text : layout.wide_strings) json["wide_strings"].push_back(platform::Utf16ToUtf8(text));
  // Narrow strings come from the configuration as they are: malformed UTF-8 shows as U+FFFD.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvane
