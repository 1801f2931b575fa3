#include "agent/scenario.h"

#include <chrono>
#include <thread>

#include "agent/agent.h"

namespace agent {
namespace {

std::string StepName(size_t number, const std::string& action) {
  return "step " + std::to_string(number) + (action.empty() ? "" : " (\"" + action + "\")");
}

ScenarioStep ParseStep(const nlohmann::json& step, size_t number, int64_t previous_at) {
  ScenarioStep parsed;
  parsed.number = number;
  if (!step.is_object()) throw ScenarioError(StepName(number, "") + ": a step must be a JSON object");
  const auto action = step.find("do");
  if (action == step.end() || !action->is_string()) {
    throw ScenarioError(StepName(number, "") + ": \"do\" must name an action");
  }
  parsed.action = action->get<std::string>();
  const std::string name = StepName(number, parsed.action);
  const auto at = step.find("at");
  if (at == step.end() || !at->is_number_integer() || at->get<int64_t>() < 0) {
    throw ScenarioError(name + ": \"at\" must be a non-negative integer (ms from the start)");
  }
  parsed.at_ms = at->get<int64_t>();
  if (parsed.at_ms < previous_at) {
    throw ScenarioError(name + ": \"at\" " + std::to_string(parsed.at_ms) + " goes back before the previous step's " +
                        std::to_string(previous_at));
  }
  const ScenarioAction* factory = FindScenarioAction(parsed.action);
  if (factory == nullptr) throw ScenarioError(name + ": unknown action \"" + parsed.action + "\"");
  StepArgs args(step);
  try {
    parsed.run = (*factory)(args);
  } catch (const ScenarioError& error) {
    throw ScenarioError(name + ": " + error.what());
  }
  if (const auto unread = args.Unread(); !unread.empty()) {
    throw ScenarioError(name + ": unknown argument \"" + *unread.begin() + "\"");
  }
  return parsed;
}

}  // namespace

Scenario ParseScenario(std::string_view json_text) {
  const nlohmann::json document = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) throw ScenarioError("the scenario is not valid JSON");
  if (!document.is_object()) throw ScenarioError("the scenario must be a JSON object");
  Scenario scenario;
  if (const auto description = document.find("description"); description != document.end()) {
    if (!description->is_string()) throw ScenarioError("\"description\" must be a string");
    scenario.description = description->get<std::string>();
  }
  const auto steps = document.find("steps");
  if (steps == document.end() || !steps->is_array()) throw ScenarioError("\"steps\" must be an array");
  int64_t previous_at = 0;
  for (const auto& step : *steps) {
    scenario.steps.push_back(ParseStep(step, scenario.steps.size() + 1, previous_at));
    previous_at = scenario.steps.back().at_ms;
  }
  return scenario;
}

// Programs a step started write their start record on their own time; a step waits this long for
// the launch log to settle, so that the timeline shows the start at the step that caused it.
constexpr std::chrono::milliseconds kLaunchQuiet(20);

void PlayScenario(Agent& agent, const Scenario& scenario) {
  const auto start = std::chrono::steady_clock::now();
  ScenarioContext context{agent};
  for (const ScenarioStep& step : scenario.steps) {
    if (agent.mode() == Mode::kManual) {
      agent.AdvanceTo(step.at_ms);
    } else {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(step.at_ms));
    }
    try {
      step.run(context);
    } catch (const ScenarioError& error) {
      throw ScenarioError(StepName(step.number, step.action) + ": " + error.what());
    }
    agent.RunUntilIdle();
    agent.host_environment().CollectLaunches(kLaunchQuiet);
  }
}

}  // namespace agent
