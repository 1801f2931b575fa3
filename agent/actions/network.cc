// Scenario actions of the network components: the firewall's events and alert questions, the events
// storage and the message bus.

#include <stdexcept>

#include "agent/agent.h"
#include "agent/components/events_storage_fake.h"
#include "agent/firewall.h"
#include "agent/scenario_actions.h"
#include "agent/text.h"

namespace agent {
namespace {

// `text` as bytes: pairs of hexadecimal digits.
std::vector<uint8_t> HexBytes(const std::string& text, const std::string& argument) {
  // Odd lengths and any character that is not a hexadecimal digit are refused before parsing, so
  // stoul always gets two valid digits. Empty text gives an empty vector; for example, "0aFF"
  // gives {0x0A, 0xFF}.
  if (text.size() % 2 != 0 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw ScenarioError("argument \"" + argument + "\" must be pairs of hexadecimal digits");
  }
  std::vector<uint8_t> bytes;
  // Each two-character slice is parsed in base 16 and fits in one byte.
  for (size_t at = 0; at < text.size(); at += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16)));
  return bytes;
}

// A message's values from a scenario: an integer is an int32, a string a string, and {"hex": "..."}
// a binary block.
MessageBus::Values MessageValues(const nlohmann::json& object) {
  // The values are appended in the order nlohmann::json iterates the object's keys.
  MessageBus::Values values;
  for (const auto& [key, value] : object.items()) {
    // An integer outside the int32 range falls through to the error branch; for example,
    // 3000000000 is refused. Floating-point numbers, booleans, arrays and null are refused the
    // same way.
    if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX) {
      values.emplace_back(key, value.get<int32_t>());
    } else if (value.is_string()) {
      values.emplace_back(key, value.get<std::string>());
    } else if (value.is_object() && value.size() == 1 && value.contains("hex") && value["hex"].is_string()) {
      values.emplace_back(key, HexBytes(value["hex"].get<std::string>(), "values." + key));
    } else {
      throw ScenarioError("value \"" + key + "\" must be an int32, a string or {\"hex\": \"...\"}");
    }
  }
  return values;
}

qv::Guid GuidArgument(const std::string& text, const std::string& argument) {
  // ParseGuid answering std::nullopt becomes a ScenarioError that names the argument.
  if (const std::optional<qv::Guid> guid = ParseGuid(text)) return *guid;
  throw ScenarioError("argument \"" + argument +
                      "\" must be an identifier like {39149E73-7C8E-AB2D-F54E-3BDE30C66AD4}");
}

AlertAddress AddressArgument(const StepArgs& args, const std::string& argument) {
  // Turns std::invalid_argument from ParseAlertAddress into a ScenarioError, so a bad address
  // stops the scenario at build time with the argument's name in the message.
  try {
    return ParseAlertAddress(args.String(argument));
  } catch (const std::invalid_argument& e) {
    throw ScenarioError("argument \"" + argument + "\": " + e.what());
  }
}

uint16_t PortArgument(const StepArgs& args, const std::string& argument) {
  // The port is read as uint32, and anything above 65535 is refused before narrowing, so the cast
  // cannot truncate. For example, 70000 is refused.
  const uint32_t port = args.UInt32(argument);
  if (port > 0xFFFF) throw ScenarioError("argument \"" + argument + "\" must be a port from 0 to 65535");
  return static_cast<uint16_t>(port);
}

}  // namespace

void AddNetworkActions(ActionTable& table) {
  const std::string family = "network components";
  table.Add({.name = "blocked_traffic",
             .family = family,
             .help = "the firewall blocked a connection of an application (an \"EventsStorageClient\" event)",
             .args = {{"event_id", ArgType::kUInt64, "the event's id"},
                      {"application", ArgType::kString, "the application's display name"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const uint64_t event_id = args.UInt64("event_id");
               const std::u16string application = args.Text("application");
               // [=] copies event_id and application into the runner.
               return [=](ScenarioContext& context) { StoreBlockedTraffic(context.agent, event_id, application); };
             }});
  table.Add({.name = "port_scan",
             .family = family,
             .help = "the firewall blocked a port scan (an \"EventsStorageClient\" event)",
             .args = {{"event_id", ArgType::kUInt64, "the event's id"},
                      {"attacker", ArgType::kString, "the scanning party's address", "198.51.100.23"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const uint64_t event_id = args.UInt64("event_id");
               const std::string attacker = args.String("attacker");
               return [=](ScenarioContext& context) { StorePortScan(context.agent, event_id, attacker); };
             }});
  table.Add({.name = "firewall_alert",
             .family = family,
             .help = "the firewall asks whether an application may use the network, on \"cl.tolmar.events\"",
             .args = {{"token", ArgType::kString, "the alert's token (the same token asks again)"},
                      {"kind", ArgType::kUInt32, "1 connection, 2 application, 3 and 4 not shown", 1},
                      {"application", ArgType::kString, "the application's path; empty: the system", ""},
                      {"protocol", ArgType::kUInt32, "the IP protocol number", 6},
                      {"direction", ArgType::kUInt32, "2: the connection goes from X to Y, else from Y to X", 1},
                      {"address_x", ArgType::kString, "party X: a.b.c.d[/prefix] or eight IPv6 groups[/prefix]",
                       "192.168.1.10"},
                      {"port_x", ArgType::kUInt32, "party X's port", 50000},
                      {"address_y", ArgType::kString, "party Y, of X's family", "93.184.216.34"},
                      {"port_y", ArgType::kUInt32, "party Y's port", 443}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Every field of the question is read, checked and converted when the step is
               // built. The runner only hands the finished question to AskAlert.
               AlertQuestion question;
               question.token = args.String("token");
               question.kind = args.UInt32("kind");
               question.application = args.Text("application");
               const uint32_t protocol = args.UInt32("protocol");
               // The protocol is a uint32 argument narrowed to a byte. Values above 255 are
               // refused rather than wrapped.
               if (protocol > 255) throw ScenarioError("argument \"protocol\" must be from 0 to 255");
               question.protocol = static_cast<uint8_t>(protocol);
               question.direction = args.UInt32("direction");
               question.x = AddressArgument(args, "address_x");
               question.y = AddressArgument(args, "address_y");
               // Both parties must be IPv4 or both IPv6; the check compares the ipv4 flags of the
               // parsed addresses. With the defaults, both are IPv4.
               if (question.x.ipv4 != question.y.ipv4) throw ScenarioError("X and Y must be of one address family");
               question.port_x = PortArgument(args, "port_x");
               question.port_y = PortArgument(args, "port_y");
               return [question](ScenarioContext& context) { AskAlert(context.agent, question); };
             }});
  table.Add({.name = "storage_event",
             .family = family,
             .help = "any component stores an event in \"EventsStorageClient\"",
             .args = {{"event_id", ArgType::kUInt64, "the event's id"},
                      {"source", ArgType::kString, "the source's identifier, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"},
                      {"type", ArgType::kString, "the event type's identifier"},
                      {"payload", ArgType::kString, "the payload as hexadecimal digits", ""}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               StoredEvent event;
               event.event_id = args.UInt64("event_id");
               // Each identifier is parsed to a GUID for the event, and a malformed one stops the
               // scenario at build time.
               event.source_id = GuidArgument(args.String("source"), "source");
               event.type_id = GuidArgument(args.String("type"), "type");
               // The payload defaults to "", which gives an empty payload.
               event.payload_bytes = HexBytes(args.String("payload"), "payload");
               // The description passed to Store uses the identifiers exactly as the scenario
               // wrote them, not the parsed GUIDs.
               const std::u16string what = u"source " + args.Text("source") + u", type " + args.Text("type");
               return [event, what](ScenarioContext& context) {
                 context.agent.fake<EventsStorageFake>().Store(event, what);
               };
             }});
  table.Add({.name = "bus_post",
             .family = family,
             .help = "posts a message on a channel of the default message bus and records the replies",
             .args = {{"channel", ArgType::kString, "the channel", "cl.tolmar.events"},
                      {"values", ArgType::kObject,
                       "the message: key to an integer (int32), a string, or {\"hex\": \"...\"} (binary)"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const std::string channel = args.String("channel");
               // The message is parsed at build time, so a bad value stops the scenario before it
               // runs. The runner posts the same value list on every run.
               const MessageBus::Values values = MessageValues(args.Object("values"));
               return [=](ScenarioContext& context) { context.agent.bus().Post(channel, values); };
             }});
}

}  // namespace agent
