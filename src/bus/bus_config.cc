/*
 * Serves the bus library's cursor-style enumeration of a definition. Each `next_` call reads the
 * entry at `*index`, writes pointers into the definition's strings or into its own, advances the
 * index, and returns false once past the end. Bindings and routes are numbered across all
 * endpoints as one flat sequence, which `find_across` maps back to an endpoint and an entry. The
 * pointers handed out stay valid only while both the definition and this configuration live
 * unchanged.
 */
#include "bus/bus_config.h"

namespace msgbus {
namespace {

// The entry at `index` of the list `Member` of all endpoints taken in order, with its endpoint.
template <class Entry>
struct found_entry {
  const pipe_endpoint* endpoint = nullptr;
  const Entry* entry = nullptr;
};

// Subtracts each endpoint's list size until the index falls inside one. With lists of 2 and 3
// entries, index 3 skips the first list (leaving 1) and yields the second endpoint's entry 1.
// Empty lists are passed over, and an index past all of them gives an empty pair.
template <class Entry>
found_entry<Entry> find_across(const std::vector<pipe_endpoint>& endpoints, uint32_t index,
                               const std::vector<Entry> pipe_endpoint::*list) {
  for (const pipe_endpoint& endpoint : endpoints) {
    const std::vector<Entry>& entries = endpoint.*list;
    if (index < entries.size()) return {&endpoint, &entries[index]};
    index -= static_cast<uint32_t>(entries.size());
  }
  return {};
}

}  // namespace

void* bus_config::QueryInterface(const qv::Guid& iid) {
  if (iid == IQvBaseInterface::iid || iid == ibus_config::iid || iid == ibus_config2::iid) {
    // All three ids get the same pointer.
    return static_cast<ibus_config2*>(this);
  }
  return nullptr;
}

bool bus_config::next_channel(uint32_t* index, const char** name) {
  // Past the end, `*index` is left unchanged.
  if (*index >= definition_->channels.size()) return false;
  *name = definition_->channels[(*index)++].c_str();
  return true;
}

bool bus_config::next_channel_binding(uint32_t* index, const char** channel, const char** endpoint_address,
                                      uint32_t* binding_flags, uint32_t* endpoint_flags) {
  const auto found = find_across(definition_->endpoints, *index, &pipe_endpoint::bindings);
  if (found.entry == nullptr) return false;
  *channel = found.entry->channel.c_str();
  *endpoint_address = found.endpoint->address.c_str();
  *binding_flags = found.entry->flags;
  *endpoint_flags = found.endpoint->flags;
  // The index advances only when an entry was found, so a failing call can be repeated.
  ++*index;
  return true;
}

bool bus_config::next_route(uint32_t* index, const char** name, const char** endpoint_address, uint32_t* route_flags,
                            uint32_t* endpoint_flags, const char** route_name, const char** target) {
  const auto found = find_across(definition_->endpoints, *index, &pipe_endpoint::routes);
  if (found.entry == nullptr) return false;
  *name = found.entry->name.c_str();
  *endpoint_address = found.endpoint->address.c_str();
  *route_flags = found.entry->flags;
  *endpoint_flags = found.endpoint->flags;
  *route_name = found.entry->name.c_str();
  *target = found.entry->target.c_str();
  ++*index;
  return true;
}

// Wide strings come from this configuration's own copy, not from the definition.
bool bus_config::next_wide_string(uint32_t* index, const char16_t** text) {
  if (*index >= wide_strings_.size()) return false;
  *text = wide_strings_[(*index)++].c_str();
  return true;
}

}  // namespace msgbus
