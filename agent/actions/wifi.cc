// Scenario actions of the Wi-Fi agent: the networks the computer joins, as the agent judged them, and
// the broken objects a careless agent may hand over.

#include <cstdint>
#include <string>

#include "agent/agent.h"
#include "agent/components/wifi_agent_fake.h"
#include "agent/scenario_actions.h"

namespace agent {
namespace {

// Reads a 32-bit argument and rejects anything above 255 before narrowing. Without the check the
// cast would wrap: for example, 256 would become 0 and silently clear the flag.
uint8_t FlagArgument(const StepArgs& args, const std::string& argument) {
  const uint32_t value = args.UInt32(argument);
  if (value > 0xFF) throw ScenarioError("argument \"" + argument + "\" must be a byte (0 to 255)");
  return static_cast<uint8_t>(value);
}

}  // namespace

// Registers three Wi-Fi actions. One raises a network that is built at make time and checked field
// by field; the other two make the Wi-Fi fake hand over deliberately broken objects, one without a
// network record and one that is a null reference.
void AddWifiActions(ActionTable& table) {
  const std::string family = "Wi-Fi";
  table.Add({.name = "wifi_network",
             .family = family,
             .help = "the computer joined a network, as the Wi-Fi agent (\"qvwfagplg\") judged it",
             .args = {{"name", ArgType::kString, "the network's name (empty: the popup says \"this network\")", ""},
                      {"security_type", ArgType::kString, "\"open\", \"WEP\", \"WPA2PSK\", ...", "WPA2PSK"},
                      {"reason", ArgType::kUInt32, "why it is unsafe: 0 its security, 1 a risk found; else safe", 0},
                      {"home", ArgType::kUInt32, "1: a home network", 0},
                      {"office", ArgType::kUInt32, "1: an office network", 0},
                      {"unsafe", ArgType::kUInt32, "1: unsafe", 0},
                      {"event", ArgType::kBoolean, "the agent's object carries an end event", true}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Filled field by field at make time, so a byte flag out of range fails the step
               // before anything runs.
               WifiNetwork network;
               // Defaults to empty; any given name is taken as is.
               network.name = args.Text("name");
               network.security_type = args.Text("security_type");
               // Unlike the three flags, the reason is kept as a full 32-bit value and is not
               // narrowed or checked.
               network.unsafe_reason = args.UInt32("reason");
               network.home = FlagArgument(args, "home");
               network.office = FlagArgument(args, "office");
               network.unsafe = FlagArgument(args, "unsafe");
               // When false, the fake is asked to raise an object that carries no end event.
               network.with_event = args.Boolean("event");
               return
                   [network](ScenarioContext& context) { context.agent.fake<WifiAgentFake>().RaiseNetwork(network); };
             }});
  table.Add({.name = "wifi_without_record",
             .family = family,
             .help = "the Wi-Fi agent hands over an object without a network record",
             .args = {},
             .make = [](const StepArgs&) -> ScenarioStepRunner {
               // No arguments. The runner only triggers the fake's record-less object.
               return [](ScenarioContext& context) { context.agent.fake<WifiAgentFake>().RaiseWithoutRecord(); };
             }});
  table.Add({.name = "wifi_without_data",
             .family = family,
             .help = "the Wi-Fi agent hands over a null reference",
             .args = {},
             .make = [](const StepArgs&) -> ScenarioStepRunner {
               return [](ScenarioContext& context) { context.agent.fake<WifiAgentFake>().RaiseWithoutData(); };
             }});
}

}  // namespace agent
