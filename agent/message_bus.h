#pragma once
// The suite's message bus as the agent uses it: the bus library ("orvane.dll", beside the agent's
// executable) loaded at start-up, as the suite's agent does, so that the product finds it loaded;
// the channels the agent's components serve offered on the default bus; messages posted on any
// channel and their replies recorded in the timeline. Kept until the agent is destroyed, after the
// product's libraries are gone.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bus/message.h"
#include "bus/msgbus.h"
#include "platform/library.h"
#include "suite/orvane/orvane_diagnostics.h"

namespace agent {

class Timeline;

// The channel the firewall's requests come on.
inline constexpr const char* kFirewallChannel = "cl.tolmar.events";
// The channel the traffic-inspection service asks for popups on.
inline constexpr const char* kTrafficActionsChannel = "cl.ignis.traffic.actions";

class MessageBus {
 public:
  using Value = std::variant<int32_t, std::string, std::vector<uint8_t>>;
  using Values = std::vector<std::pair<std::string, Value>>;

  explicit MessageBus(Timeline& timeline);
  ~MessageBus();
  MessageBus(const MessageBus&) = delete;
  MessageBus& operator=(const MessageBus&) = delete;

  // False when the library could not be loaded (a note in the timeline says why).
  explicit operator bool() const { return bus_ != nullptr; }
  msgbus::ibus* bus() const { return bus_; }

  // Posts `values` on `channel` of the default bus and returns once it and every reply to it have
  // been delivered, then records each reply. Answers the replies' values (the keys this module
  // knows). A channel nobody offers, or a refused post, is a fault in the timeline.
  std::vector<Values> Post(const std::string& channel, const Values& values);

  // A new message of the default bus holding `values`, not yet committed; empty without a bus (or
  // when the bus makes none: a fault in the timeline).
  msgbus::message_ptr Compose(const Values& values);

  // Messages the bus still holds (all delivered by now): one line when any is left, or when a message
  // was released more often than referenced.
  std::vector<std::u16string> Leaks() const;

 private:
  static void OnReply(msgbus::imessage* reply, void* context);

  Timeline& timeline_;
  platform::Library library_;
  msgbus::ibus* bus_ = nullptr;
  OrvaneMessageCountsFn counts_ = nullptr;
  OrvaneCounts start_counts_{};
};

// What a message says, as the timeline shows it: `key=value` pairs, binary blocks by their size.
std::u16string DescribeValues(const MessageBus::Values& values);

}  // namespace agent
