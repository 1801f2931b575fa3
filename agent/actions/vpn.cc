// Scenario actions of the suite's VPN application as the product finds it: what the product agent
// knows of the VPN module (through the product-agent data-provider library) and whether the
// application's window is open.

#include <optional>
#include <string>

#include "agent/agent.h"
#include "agent/scenario_actions.h"
#include "common/vpn_app_helper.h"

namespace agent {

// Registers three VPN actions that change host state the product reads later: module data and the
// init result in the host environment's product-agent data, and the VPN window in its windows
// list. Nothing is sent to the product directly; each runner only writes that state.
void AddVpnActions(ActionTable& table) {
  const std::string family = "VPN";
  table.Add({.name = "vpn_module",
             .family = family,
             .help = "sets what the product agent knows of a module (read when the product next asks)",
             .args = {{"status", ArgType::kInt32, "the module's status: 0 installed, anything else not usable", 0},
                      {"controller_app_path", ArgType::kString,
                       "the full path of the module's controller application (left out: the agent does not know it)",
                       std::nullopt, true},
                      {"module", ArgType::kString, "the module's id", "com.quenvale.vpn"},
                      {"known", ArgType::kBoolean, "false: the agent knows nothing of the module", true}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // All arguments are read at make time, including `status` and `controller`, even
               // though they are unused when `known` is false.
               const std::u16string module = args.Text("module");
               const bool known = args.Boolean("known");
               const int32_t status = args.Int32("status");
               std::optional<std::u16string> controller;
               // `controller` stays nullopt when the argument is left out, which differs from
               // passing any given path.
               if (args.Has("controller_app_path")) controller = args.Text("controller_app_path");
               return [=](ScenarioContext& context) {
                 ProductAgentData& data = context.agent.host_environment().product_agent();
                 // With `known` false the module is removed instead, so `status` and the
                 // controller path have no effect.
                 if (known) {
                   data.SetModule(module, status, controller);
                 } else {
                   data.RemoveModule(module);
                 }
               };
             }});
  table.Add({.name = "product_agent_init",
             .family = family,
             .help = "sets what initialising the product agent's client (\"productagentcommclient\") answers",
             .args = {{"result", ArgType::kUInt32, "0 succeeds; any other value is the error init fails with"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Stored, not acted on: the value is answered when the product next initialises its
               // client.
               const uint32_t result = args.UInt32("result");
               return [result](ScenarioContext& context) {
                 context.agent.host_environment().product_agent().SetInitResult(result);
               };
             }});
  table.Add({.name = "vpn_window",
             .family = family,
             .help = "opens or closes the VPN application's window (class \"QvVpn_ui_window_class_name\")",
             .args = {{"open", ArgType::kBoolean, "true opens it, false closes it", true},
                      {"minimized", ArgType::kBoolean, "an opened window starts minimised", true}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const bool open = args.Boolean("open");
               const bool minimized = args.Boolean("minimized");
               return [open, minimized](ScenarioContext& context) {
                 // The window is keyed by the class name constant from the common VPN helper, so
                 // opening and closing address the same window.
                 HostWindows& windows = context.agent.host_environment().windows();
                 if (open) {
                   // `minimized` is used only when opening; closing ignores it.
                   windows.Open(vpn_app::kWindowClass, minimized);
                 } else {
                   windows.Close(vpn_app::kWindowClass);
                 }
               };
             }});
}

}  // namespace agent
