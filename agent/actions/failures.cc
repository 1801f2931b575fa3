// Scenario actions that make the host fail on demand, so that every failure path of the product shows
// in a scenario: plug-ins refused, popups and handle groups refused, timers, posts and serial
// executors refused, services withdrawn, registry values seeded or removed, product texts missing.
// Most come in pairs: one starts refusing, the other ends it.

#include "agent/agent.h"
#include "agent/scenario_actions.h"
#include "agent/text.h"
#include "platform/registry.h"

namespace agent {
namespace {

// Every action in this file is listed under this family. That includes the ones that AddRefusal,
// AddNullAnswer and AddServiceAction register.
constexpr const char* kFamily = "host failures";

// Builds the "code" argument that the refusal actions share. `fallback` is the default used when a
// step leaves "code" out, so each caller picks its own default.
ArgSpec CodeArg(uint32_t fallback) {
  return {"code", ArgType::kUInt32, "the Windows error number the host answers", fallback};
}

// A pair of actions: `refuse_<what>` with a code and `accept_<what>`.
void AddRefusal(ActionTable& table, const std::string& what, const std::string& help, uint32_t code,
                std::function<void(Agent&, std::optional<uint32_t>)> refuse) {
  // The refuse half reads "code" when the step is built, not when it runs, so a bad argument stops
  // the scenario while it is loaded. The runner then hands the code to `refuse` as a set optional.
  table.Add({.name = "refuse_" + what,
             .family = kFamily,
             .help = help + " answer the code until accept_" + what,
             .args = {CodeArg(code)},
             .make = [refuse](const StepArgs& args) -> ScenarioStepRunner {
               const uint32_t code = args.UInt32("code");
               // The runner captures the callback and the code by value, so it does not depend on
               // the StepArgs it was made from.
               return [refuse, code](ScenarioContext& context) { refuse(context.agent, code); };
             }});
  // The accept half shares the same callback and ends the refusal by passing std::nullopt. One
  // setter per host object therefore serves both actions of the pair.
  table.Add({.name = "accept_" + what,
             .family = kFamily,
             .help = "ends refuse_" + what,
             .args = {},
             .make = [refuse](const StepArgs&) -> ScenarioStepRunner {
               return [refuse](ScenarioContext& context) { refuse(context.agent, std::nullopt); };
             }});
}

// A pair of actions: `refuse_<what>` and `accept_<what>`, for host calls that answer null.
void AddNullAnswer(ActionTable& table, const std::string& what, const std::string& help,
                   std::function<void(Agent&, bool)> refuse) {
  // Works like AddRefusal but carries no code: the callback gets true to start answering null and
  // false to stop.
  table.Add({.name = "refuse_" + what,
             .family = kFamily,
             .help = help + " answer null until accept_" + what,
             .args = {},
             .make = [refuse](const StepArgs&) -> ScenarioStepRunner {
               return [refuse](ScenarioContext& context) { refuse(context.agent, true); };
             }});
  table.Add({.name = "accept_" + what,
             .family = kFamily,
             .help = "ends refuse_" + what,
             .args = {},
             .make = [refuse](const StepArgs&) -> ScenarioStepRunner {
               return [refuse](ScenarioContext& context) { refuse(context.agent, false); };
             }});
}

// Maps a hive name, in its long or short form, to its Hive; for example, "HKLM" gives
// kLocalMachine. Matching is exact and case-sensitive, so "hkcu" or any hive not listed gives
// std::nullopt.
std::optional<platform::registry::Hive> HiveNamed(const std::string& name) {
  if (name == "HKEY_CURRENT_USER" || name == "HKCU") return platform::registry::Hive::kCurrentUser;
  if (name == "HKEY_LOCAL_MACHINE" || name == "HKLM") return platform::registry::Hive::kLocalMachine;
  if (name == "HKEY_USERS" || name == "HKU") return platform::registry::Hive::kUsers;
  return std::nullopt;
}

// These are the three arguments that locate a value. registry_set appends its own arguments to
// them, and registry_delete uses them unchanged.
std::vector<ArgSpec> RegistryValueArgs() {
  return {{"hive", ArgType::kString, "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS (or HKCU, HKLM, HKU)"},
          {"key", ArgType::kString, "the key's path, with backslashes"},
          {"name", ArgType::kString, "the value's name (empty: the key's default value)"}};
}

// A located registry value, resolved once when the step is built and then captured by the runner.
struct RegistryValue {
  platform::registry::Hive hive;
  std::u16string key;
  std::u16string name;
};

// An unknown hive throws ScenarioError when the step is made, before any registry call. The key
// and name are read as UTF-16 text, the form the registry calls take.
RegistryValue ReadRegistryValue(const StepArgs& args) {
  const std::optional<platform::registry::Hive> hive = HiveNamed(args.String("hive"));
  if (!hive) throw ScenarioError("argument \"hive\" names no registry hive");
  return {*hive, args.Text("key"), args.Text("name")};
}

// An action that makes a service of the service host available or not.
void AddServiceAction(ActionTable& table, std::string name, std::string help, bool available) {
  table.Add({.name = std::move(name),
             .family = kFamily,
             .help = std::move(help),
             .args = {{"service", ArgType::kString, "component_manager or event_queue"}},
             .make = [available](const StepArgs& args) -> ScenarioStepRunner {
               // The service name is checked at build time, so the runner only has to tell the two
               // accepted names apart.
               const std::string service = args.String("service");
               if (service != "component_manager" && service != "event_queue") {
                 throw ScenarioError("argument \"service\" must be component_manager or event_queue");
               }
               // `available` comes from the action's definition, not from the step:
               // withdraw_service fixes it to false and restore_service to true.
               return [service, available](ScenarioContext& context) {
                 if (service == "component_manager") {
                   context.agent.service_host().SetComponentManagerAvailable(available);
                 } else {
                   context.agent.service_host().SetEventQueueAvailable(available);
                 }
               };
             }});
}

// A registry call answers 0 on success; any other code becomes a ScenarioError that names the
// action. For example, code 5 from a write gives "registry_set failed with 5".
void ThrowOnRegistryError(uint32_t code, const char* operation) {
  if (code != 0) throw ScenarioError(std::string(operation) + " failed with " + std::to_string(code));
}

}  // namespace

void AddFailureActions(ActionTable& table) {
  table.Add({.name = "refuse_plugin",
             .family = kFamily,
             .help = "every later get of the plug-in or component through the component manager answers the code, "
                     "until accept_plugin",
             .args = {{"name", ArgType::kString, "the plug-in's name or the component's id"}, CodeArg(1168)},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // The refusal is keyed by this name, so accept_plugin must give the same plug-in
               // name or component id to end it.
               const std::u16string name = args.Text("name");
               const uint32_t code = args.UInt32("code");
               return [name, code](ScenarioContext& context) { context.agent.components().Refuse(name, code); };
             }});
  table.Add({.name = "accept_plugin",
             .family = kFamily,
             .help = "ends refuse_plugin for the plug-in",
             .args = {{"name", ArgType::kString, "the plug-in's name or the component's id"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const std::u16string name = args.Text("name");
               return [name](ScenarioContext& context) { context.agent.components().StopRefusing(name); };
             }});
  // Each pair below binds one host setter, and its text fragment completes both help lines. For
  // example, refuse_timers reads "...refuses every timer: answer the code until accept_timers".
  AddNullAnswer(table, "popups", "the popup controller's MakeUnique and MakeDialogUnique",
                [](Agent& agent, bool refuse) { agent.popups().RefuseMakeUnique(refuse); });
  AddNullAnswer(table, "handle_groups", "the popup controller's CreateHandleGroup",
                [](Agent& agent, bool refuse) { agent.popups().RefuseHandleGroups(refuse); });
  // Timers, posts and serial executors default to code 14, and state observers to 31. A step's own
  // "code" overrides the default.
  AddRefusal(table, "timers", "the event queue's CreateTimer refuses every timer:", 14,
             [](Agent& agent, std::optional<uint32_t> code) { agent.event_queue().RefuseTimers(code); });
  AddRefusal(table, "posts", "the event queue and its serial executors refuse every posted item:", 14,
             [](Agent& agent, std::optional<uint32_t> code) { agent.event_queue().RefusePosts(code); });
  AddRefusal(table, "serial_executors", "the event queue's CreateSerialExecutor refuses:", 14,
             [](Agent& agent, std::optional<uint32_t> code) { agent.event_queue().RefuseSerialExecutors(code); });
  AddRefusal(table, "state_observers", "the product state controller's RegisterObserver refuses:", 31,
             [](Agent& agent, std::optional<uint32_t> code) { agent.product_state().RefuseRegistration(code); });
  // Both service actions are built by one helper and differ only in the fixed `available` flag.
  AddServiceAction(table, "withdraw_service", "the service host answers null for the service, until restore_service",
                   false);
  AddServiceAction(table, "restore_service", "ends withdraw_service for the service", true);

  // registry_set takes the three locating arguments plus "string" and "dword". Both extra
  // arguments are marked optional by the final ArgSpec field, so which of them was given is
  // checked by hand below.
  std::vector<ArgSpec> set_args = RegistryValueArgs();
  set_args.push_back({"string", ArgType::kString, "a REG_SZ value's text", std::nullopt, true});
  set_args.push_back({"dword", ArgType::kUInt32, "a REG_DWORD value's number", std::nullopt, true});
  table.Add({.name = "registry_set",
             .family = kFamily,
             .help = "writes a registry value the product reads (give string or dword)",
             .args = set_args,
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const RegistryValue value = ReadRegistryValue(args);
               // Equal presence means both were given or neither was. Either case is refused,
               // which leaves exactly one value type.
               if (args.Has("string") == args.Has("dword")) {
                 throw ScenarioError("give the value as exactly one of \"string\" and \"dword\"");
               }
               // The value's type follows the argument present: text is written with WriteString
               // and a number with WriteDword.
               if (args.Has("string")) {
                 const std::u16string text = args.Text("string");
                 return [value, text](ScenarioContext&) {
                   // A write that fails throws at run time, since only the runner touches the
                   // registry.
                   ThrowOnRegistryError(platform::registry::WriteString(value.hive, value.key, value.name, text),
                                        "registry_set");
                 };
               }
               const uint32_t number = args.UInt32("dword");
               return [value, number](ScenarioContext&) {
                 ThrowOnRegistryError(platform::registry::WriteDword(value.hive, value.key, value.name, number),
                                      "registry_set");
               };
             }});
  table.Add({.name = "registry_delete",
             .family = kFamily,
             .help = "removes a registry value (nothing when it is not there)",
             .args = RegistryValueArgs(),
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const RegistryValue value = ReadRegistryValue(args);
               return [value](ScenarioContext&) {
                 const uint32_t code = platform::registry::DeleteValue(value.hive, value.key, value.name);
                 // Only DeleteValue's code 2 is passed over, which keeps the help's promise that a
                 // missing value is no error. Any other non-zero code stops the scenario.
                 if (code != 2) ThrowOnRegistryError(code, "registry_delete");
               };
             }});
  table.Add({.name = "product_text",
             .family = kFamily,
             .help = "sets or, without text, removes a product-information text, both in the host's \"productinfo\" "
                     "and in the product-information library's file",
             .args = {{"id", ArgType::kUInt32, "the text's id"},
                      {"section", ArgType::kString, "its section, such as BASE or Desktop"},
                      {"text", ArgType::kString, "the text; left out, the text is removed", std::nullopt, true}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // The id and the section together name the text. Without "text" the optional stays
               // empty, and SetProductText receives it empty and removes the text instead of
               // setting it.
               const uint32_t id = args.UInt32("id");
               const std::u16string section = args.Text("section");
               std::optional<std::u16string> text;
               if (args.Has("text")) text = args.Text("text");
               return
                   [id, section, text](ScenarioContext& context) { context.agent.SetProductText(id, section, text); };
             }});
  table.Add({.name = "product_placeholder",
             .family = kFamily,
             .help = "sets or, without text, removes what a product placeholder \"<#name>\" in the product's strings "
                     "expands to, in the host's \"productinfo\" and in the product-information library's file",
             .args = {{"name", ArgType::kString, "the placeholder's name, such as ProductName"},
                      {"text", ArgType::kString, "what it expands to; left out, it is removed", std::nullopt, true}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // The same set-or-remove rule as product_text applies, keyed by the placeholder's
               // name instead of an id and a section.
               const std::u16string name = args.Text("name");
               std::optional<std::u16string> text;
               if (args.Has("text")) text = args.Text("text");
               return [name, text](ScenarioContext& context) { context.agent.SetProductPlaceholder(name, text); };
             }});
}

}  // namespace agent
