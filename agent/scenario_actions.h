#pragma once
// The simulator's scenario actions, by name. Each action validates its arguments when the scenario
// is read and answers the runner the player calls at the step's time. Actions register themselves
// from a file of their own, so new ones (component events of later fakes) never touch the player:
//
//   namespace {
//   const bool kRegistered = agent::RegisterScenarioAction("detection", [](agent::StepArgs& args) {
//     const int64_t items = args.Integer("items");
//     return [items](agent::ScenarioContext& context) { ... };
//   });
//   }

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace agent {

class Agent;

// A malformed scenario or a step that cannot be carried out; the message names the step.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a step's runner acts on.
struct ScenarioContext {
  Agent& agent;
};

// The arguments of one step. Each getter throws ScenarioError naming the argument; after the action
// has read what it needs, an argument it never asked for is reported as unknown.
class StepArgs {
 public:
  explicit StepArgs(const nlohmann::json& step) : step_(step) {}

  int64_t Integer(const std::string& name);
  int64_t Integer(const std::string& name, int64_t fallback);
  // A non-negative integer of at most 64 bits (event ids) or 32 bits (codes, counts, states).
  uint64_t Unsigned(const std::string& name);
  uint32_t Unsigned32(const std::string& name);
  uint32_t Unsigned32(const std::string& name, uint32_t fallback);
  bool Boolean(const std::string& name);
  std::string String(const std::string& name);
  // "popup": "last" (the default) or an index in show order; answers the controller's reference.
  size_t Popup();

  // The argument names present but never read.
  std::set<std::string> Unread() const;

 private:
  const nlohmann::json& Get(const std::string& name);
  const nlohmann::json& step_;
  std::set<std::string> read_{"at", "do"};
};

using ScenarioStepRunner = std::function<void(ScenarioContext&)>;
using ScenarioAction = std::function<ScenarioStepRunner(StepArgs&)>;

// Registers `action` under `name`; throws std::logic_error when the name is taken. Answers true so
// that a registration can initialise a constant.
bool RegisterScenarioAction(std::string name, ScenarioAction action);
// The action named `name`, or null.
const ScenarioAction* FindScenarioAction(std::string_view name);

}  // namespace agent
