#pragma once
// The simulator's scenario actions. Each action declares its arguments (name, type, default, what it
// means) in one table; the scenario reader checks every step against it before anything runs, the
// simulator's --list-actions prints it, and the action's maker turns the checked arguments into the
// runner the player calls at the step's time.
//
// Actions come in families, each added by one function from its own file; ScenarioActions() holds
// them all, in the order of the list in scenario_actions.cc:
//
//   void AddThreatActions(ActionTable& table) {
//     table.Add({.name = "exploit", .family = "threat components",
//                .help = "the behavioural detection component blocked an exploit",
//                .args = {{"event_id", ArgType::kUInt64, "the event's id"},
//                         {"name", ArgType::kString, "the exploited application"}},
//                .make = [](const StepArgs& args) -> ScenarioStepRunner { ... }});
//   }

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "agent/popup_controller.h"

namespace agent {

class Agent;

// A malformed scenario or a step that cannot be carried out; the message names the step.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Agent time and durations in a scenario never exceed this (about 31 years), so that sums of them
// cannot overflow.
inline constexpr int64_t kMaxScenarioMs = 1'000'000'000'000;

enum class ArgType {
  kInt32,
  kUInt32,
  kUInt64,
  kBoolean,
  kString,
  kDuration,  // milliseconds, 0 to kMaxScenarioMs
  kPopup,     // "last", a popup's number N (as the timeline's "#N" names it) or the text "#N"
  kObject,    // a JSON object, read by the action
};

// How --list-actions and the documentation name a type.
std::string_view ArgTypeName(ArgType type);

struct ArgSpec {
  std::string name;
  ArgType type;
  std::string help;
  // The value when the step leaves the argument out; without one the argument is required, unless
  // `optional` (then the action asks Has()).
  std::optional<nlohmann::json> fallback = std::nullopt;
  bool optional = false;
};

// The checked arguments of one step, by name and declared type.
class StepArgs {
 public:
  explicit StepArgs(std::map<std::string, nlohmann::json, std::less<>> values) : values_(std::move(values)) {}

  bool Has(std::string_view name) const { return values_.contains(name); }
  int32_t Int32(std::string_view name) const { return Get(name).get<int32_t>(); }
  uint32_t UInt32(std::string_view name) const { return Get(name).get<uint32_t>(); }
  uint64_t UInt64(std::string_view name) const { return Get(name).get<uint64_t>(); }
  bool Boolean(std::string_view name) const { return Get(name).get<bool>(); }
  int64_t Duration(std::string_view name) const { return Get(name).get<int64_t>(); }
  std::string String(std::string_view name) const { return Get(name).get<std::string>(); }
  std::u16string Text(std::string_view name) const;
  PopupNumber Popup(std::string_view name = "popup") const { return PopupNumber{Get(name).get<size_t>()}; }
  const nlohmann::json& Object(std::string_view name) const { return Get(name); }

 private:
  const nlohmann::json& Get(std::string_view name) const;
  std::map<std::string, nlohmann::json, std::less<>> values_;  // kPopup values as numbers, 0 the last
};

// What a runner acts on while the scenario plays.
struct ScenarioContext {
  Agent& agent;
  // The timeline entry an `expect` step looks after: the one the previous `expect` step matched.
  uint64_t expect_after = 0;
};

using ScenarioStepRunner = std::function<void(ScenarioContext&)>;

struct ScenarioAction {
  std::string name;
  std::string family;
  std::string help;
  std::vector<ArgSpec> args;
  // Builds the runner from the checked arguments; throws ScenarioError for values that do not go
  // together.
  std::function<ScenarioStepRunner(const StepArgs&)> make;
};

class ActionTable {
 public:
  // Throws std::logic_error when the name is taken.
  void Add(ScenarioAction action);
  const ScenarioAction* Find(std::string_view name) const;
  // The known name closest to `name` by edit distance.
  std::string Nearest(std::string_view name) const;
  const std::vector<ScenarioAction>& actions() const { return actions_; }

 private:
  std::vector<ScenarioAction> actions_;
};

// Every action of every family; built on first use.
const ActionTable& ScenarioActions();

// Checks `step`'s arguments (every key but "at" and "do") against `action`; throws ScenarioError
// naming the argument at fault.
StepArgs CheckArguments(const ScenarioAction& action, const nlohmann::json& step);

// One line per action: its name, arguments with their types and defaults, and what it does.
std::string DescribeActions(const ActionTable& table);

// The families.
void AddProductStateActions(ActionTable& table);
void AddUserActions(ActionTable& table);
void AddScenarioFlowActions(ActionTable& table);
void AddThreatActions(ActionTable& table);
void AddScanActions(ActionTable& table);
void AddNetworkActions(ActionTable& table);
void AddTrafficActions(ActionTable& table);
void AddOnlineBankingActions(ActionTable& table);
void AddPrivacyActions(ActionTable& table);
void AddProtectionActions(ActionTable& table);
void AddWifiActions(ActionTable& table);
void AddVpnActions(ActionTable& table);
void AddFailureActions(ActionTable& table);

}  // namespace agent
