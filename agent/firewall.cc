/*
 * Builds firewall inputs for the agent: little-endian alert question blocks for the bus, and
 * flatbuffer payloads for blocked traffic and port scan events stored through the events storage
 * fake. ParseAlertAddress turns text into an AlertAddress, which AlertBlock lays out through
 * BlockWriter; AskAlert posts the block on the firewall channel. Malformed addresses or
 * mixed-family questions throw std::invalid_argument before anything is posted.
 */
#include "agent/firewall.h"

#include <stdexcept>

#include "agent/agent.h"
#include "agent/components/events_storage_fake.h"
#include "agent/text.h"
#include "notifiers/network/blocked_traffic_generated.h"
#include "notifiers/network/port_scan_generated.h"

namespace agent {
namespace {

// Written into kinds 1 and 3 after the ports, chosen by the first party's family.
constexpr uint32_t kFamilyIpv4 = 1;
constexpr uint32_t kFamilyIpv6 = 2;
// What the firewall leaves in the payload reference: anything but zero.
constexpr uint64_t kPayloadReference = 0x18;

// A little-endian block written front to back.
class BlockWriter {
 public:
  // Least significant byte first: Put<uint16_t>(0x1234) appends 0x34 then 0x12.
  template <class T>
  void Put(T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
      bytes_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
  }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void Bytes(const uint8_t* data, size_t count) { bytes_.insert(bytes_.end(), data, data + count); }
  // Writes no terminator; callers add the trailing zeros themselves.
  void Utf16(const std::u16string& text) {
    for (const char16_t unit : text) Put(static_cast<uint16_t>(unit));
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Both layouts take 20 bytes: 4 address, 4 mask and 12 zeros, or 16 address, 1 prefix and 3 zeros.
void PutAddress(BlockWriter& block, const AlertAddress& address) {
  if (address.ipv4) {
    block.Put(address.v4);
    block.Put(address.v4_mask);
    block.Zeros(12);
  } else {
    block.Bytes(address.v6.data(), address.v6.size());
    block.Put(address.v6_prefix);
    block.Zeros(3);
  }
}

// The text as UTF-16LE code units ending in a 16-bit zero, as the firewall writes names.
std::string Utf16LeBytes(const std::u16string& text) {
  std::string bytes;
  // Appending the zero first makes the terminator part of the output: u"ab" gives the six bytes 61
  // 00 62 00 00 00.
  for (const char16_t unit : text + u'\0') {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

uint32_t Number(const std::string& text, uint32_t max, const std::string& what) {
  // The length cap keeps stoull within range, so the only failure is the exception thrown here:
  // "256" as an octet with max 255 throws.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoull(text) > max) {
    throw std::invalid_argument(what + " \"" + text + "\" is not a number from 0 to " + std::to_string(max));
  }
  return static_cast<uint32_t>(std::stoull(text));
}

}  // namespace

// Text without a colon is read as four dotted decimal octets, anything else as eight full
// hexadecimal groups; an optional /length follows.
AlertAddress ParseAlertAddress(const std::string& text) {
  AlertAddress address;
  std::string host = text;
  std::string prefix;
  if (const size_t slash = text.find('/'); slash != std::string::npos) {
    host = text.substr(0, slash);
    prefix = text.substr(slash + 1);
  }
  // Empty pieces are kept, so a doubled separator yields an empty part that Number or the group
  // check then rejects.
  const auto parts = [&host](char separator) {
    std::vector<std::string> found;
    size_t from = 0;
    for (size_t at; (at = host.find(separator, from)) != std::string::npos; from = at + 1) {
      found.push_back(host.substr(from, at - from));
    }
    found.push_back(host.substr(from));
    return found;
  };
  if (host.find(':') == std::string::npos) {
    const std::vector<std::string> octets = parts('.');
    if (octets.size() != 4) throw std::invalid_argument("address \"" + text + "\" has not four octets");
    // Each octet shifts the earlier ones up, so the first octet ends in the top byte.
    for (const std::string& octet : octets) address.v4 = (address.v4 << 8) | Number(octet, 255, "octet");
    const uint32_t length = prefix.empty() ? 32 : Number(prefix, 32, "prefix");
    // Length 0 is handled apart because shifting a 32-bit value by 32 is undefined; length 24
    // gives ~0 << 8, which is 0xFFFFFF00.
    address.v4_mask = length == 0 ? 0 : ~uint32_t{0} << (32 - length);
    return address;
  }
  const std::vector<std::string> groups = parts(':');
  if (groups.size() != 8) throw std::invalid_argument("address \"" + text + "\" has not eight groups");
  address.ipv4 = false;
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::string& group = groups[i];
    // Empty groups are rejected, so the :: shorthand is not accepted.
    if (group.empty() || group.size() > 4 || group.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      throw std::invalid_argument("group \"" + group + "\" of \"" + text + "\" is not hexadecimal");
    }
    const auto value = static_cast<uint16_t>(std::stoul(group, nullptr, 16));
    // Each group is stored high byte first into the 16-byte array.
    address.v6[2 * i] = static_cast<uint8_t>(value >> 8);
    address.v6[2 * i + 1] = static_cast<uint8_t>(value & 0xFF);
  }
  // Without a prefix, v6_prefix stays 0.
  address.v6_prefix = prefix.empty() ? 0 : static_cast<uint8_t>(Number(prefix, 255, "prefix"));
  return address;
}

// Every kind begins with the kind, 12 zero bytes and the 8-byte payload reference.
std::vector<uint8_t> AlertBlock(const AlertQuestion& question) {
  BlockWriter block;
  block.Put(question.kind);
  block.Zeros(12);
  block.Put(kPayloadReference);
  // Counts the path's code units times two and excludes the terminator: u"a.exe" gives 10.
  const auto path_bytes = static_cast<uint32_t>(question.application.size() * 2);
  switch (question.kind) {
    case 1:
    case 3:
      // Checked before any address is written, since both parties share one family code.
      if (question.x.ipv4 != question.y.ipv4) throw std::invalid_argument("the two parties are of different families");
      PutAddress(block, question.x);
      PutAddress(block, question.y);
      block.Put(question.port_x);
      block.Put(question.port_y);
      block.Put(question.x.ipv4 ? kFamilyIpv4 : kFamilyIpv6);
      block.Put(question.protocol);
      block.Zeros(3);
      block.Put(question.direction);
      block.Zeros(88);
      block.Put(path_bytes);
      block.Utf16(question.application);
      // The 16-bit terminator after the path.
      block.Zeros(2);
      break;
    case 2:
      block.Zeros(40);
      block.Put(path_bytes);
      block.Utf16(question.application);
      block.Zeros(4);  // the terminator and the firewall's padding
      break;
    // Kinds other than 1, 2 and 3 get 36 zero bytes after the header.
    default: block.Zeros(60 - 24); break;
  }
  return block.Take();
}

std::vector<uint8_t> BlockedTrafficPayload(const std::u16string& application_name) {
  flatbuffers::FlatBufferBuilder builder;
  // The name is placed in the flatbuffer as UTF-16LE bytes with its terminator, not as UTF-8, and
  // the same bytes fill both application fields.
  const std::string name = Utf16LeBytes(application_name);
  const auto application =
      firewall::payload::CreateApplication(builder, builder.CreateString(name), builder.CreateString(name));
  const auto remote = builder.CreateString("203.0.113.7");
  builder.Finish(firewall::payload::CreateBlockedTraffic(builder, 2, application, remote, 443, 6));
  return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

// The number of ports tried is given by the caller, while the listed first ports are always these
// five.
std::vector<uint8_t> PortScanPayload(const std::string& attacker_address, uint32_t ports_tried) {
  flatbuffers::FlatBufferBuilder builder;
  const auto attacker = builder.CreateString(attacker_address);
  const std::vector<uint16_t> first_ports = {21, 22, 23, 25, 80};
  const auto ports = builder.CreateVector(first_ports);
  builder.Finish(firewall::payload::CreatePortScan(builder, attacker, ports_tried, ports));
  return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

// The fake stores the event under the given id with the firewall source and blocked traffic type,
// and receives the description as well.
void StoreBlockedTraffic(Agent& agent, uint64_t event_id, const std::u16string& application_name) {
  StoredEvent event;
  event.event_id = event_id;
  event.source_id = kFirewallEventSource;
  event.type_id = kBlockedTrafficEventType;
  event.payload_bytes = BlockedTrafficPayload(application_name);
  agent.fake<EventsStorageFake>().Store(event, u"firewall blocked traffic of " + Quoted(application_name));
}

void StorePortScan(Agent& agent, uint64_t event_id, const std::string& attacker_address) {
  StoredEvent event;
  event.event_id = event_id;
  event.source_id = kFirewallEventSource;
  event.type_id = kPortScanEventType;
  // Every stored port scan reports 120 ports tried.
  event.payload_bytes = PortScanPayload(attacker_address, 120);
  agent.fake<EventsStorageFake>().Store(event, u"firewall blocked a port scan from " + FromUtf8(attacker_address));
}

// Posts the four named values on the firewall channel and answers whatever replies the bus
// returns.
std::vector<MessageBus::Values> AskAlert(Agent& agent, const std::string& token, std::vector<uint8_t> data) {
  return agent.bus().Post(kFirewallChannel, {{"module", std::string("firewall")},
                                             {"method", std::string("paranoid_alert_event")},
                                             {"alert_token", token},
                                             {"data", std::move(data)}});
}

std::vector<MessageBus::Values> AskAlert(Agent& agent, const AlertQuestion& question) {
  // AlertBlock may throw for a bad question, in which case nothing is posted.
  return AskAlert(agent, question.token, AlertBlock(question));
}

}  // namespace agent
