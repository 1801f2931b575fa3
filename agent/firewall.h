#pragma once
// The suite's firewall as the agent plays it: blocked connections and port scans written into the
// events storage, and alert questions asked on the firewall's bus channel, in the layouts the
// firewall uses.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "agent/message_bus.h"
#include "host/guid.h"

namespace agent {

class Agent;

inline constexpr qv::Guid kFirewallEventSource = qv::Guid::Parse("{39149E73-7C8E-AB2D-F54E-3BDE30C66AD4}");
inline constexpr qv::Guid kPortScanEventType = qv::Guid::Parse("{9003D414-9606-BB12-AF4D-44AF7147AE6B}");
inline constexpr qv::Guid kBlockedTrafficEventType = qv::Guid::Parse("{7799312C-3330-8817-6B46-78EF3B7F8F52}");

// One party of a connection alert.
struct AlertAddress {
  bool ipv4 = true;
  uint32_t v4 = 0;       // the first octet in the most significant byte
  uint32_t v4_mask = 0;  // network mask
  std::array<uint8_t, 16> v6{};
  uint8_t v6_prefix = 0;
};

// "a.b.c.d" or "a.b.c.d/prefix"; eight groups of hexadecimal digits separated by ":" (no "::"),
// optionally "/prefix". Throws std::invalid_argument naming what is wrong.
AlertAddress ParseAlertAddress(const std::string& text);

struct AlertQuestion {
  std::string token;
  uint32_t kind = 1;           // 1 connection, 2 application, 3 and 4 not shown
  std::u16string application;  // the application's path; empty: the system itself
  uint8_t protocol = 6;
  uint32_t direction = 1;  // 2: the first party is X
  AlertAddress x, y;       // kinds 1 and 3
  uint16_t port_x = 0, port_y = 0;
};

// The alert block ("data") of `question`. Throws std::invalid_argument when X and Y are of different
// families.
std::vector<uint8_t> AlertBlock(const AlertQuestion& question);
// The events storage's payloads.
std::vector<uint8_t> BlockedTrafficPayload(const std::u16string& application_name);
std::vector<uint8_t> PortScanPayload(const std::string& attacker_address, uint32_t ports_tried);

// Stores the firewall's events.
void StoreBlockedTraffic(Agent& agent, uint64_t event_id, const std::u16string& application_name);
void StorePortScan(Agent& agent, uint64_t event_id, const std::string& attacker_address);
// Asks `question` with the block `data`; answers the replies.
std::vector<MessageBus::Values> AskAlert(Agent& agent, const std::string& token, std::vector<uint8_t> data);
std::vector<MessageBus::Values> AskAlert(Agent& agent, const AlertQuestion& question);

}  // namespace agent
