/*
 * Parses and plays scenarios. ParseScenario streams the JSON through StepReader, which checks each
 * step as it is read (known action, valid arguments, "at" in range and never going back) and
 * builds its runner; setup steps are kept, ordinary steps are only counted, and the text is kept.
 * PlayScenario reads that text a second time with the same reader, and for each step advances the
 * manual clock or sleeps on the real one, runs the step, then runs the agent until idle. Errors
 * raised while parsing or running a step are rethrown as ScenarioError prefixed with the step's
 * name.
 */
#include "agent/scenario.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "agent/agent.h"

namespace agent {
namespace {

// Setup step 2 with action "refuse_plugin" gives: setup step 2 ("refuse_plugin"); the action is
// still empty when "do" could not be read.
std::string StepName(const ScenarioStep& step) {
  return std::string(step.setup ? "setup step " : "step ") + std::to_string(step.number) +
         (step.action.empty() ? "" : " (\"" + step.action + "\")");
}

// "line 3, column 14" of byte `offset` (counted from 1) of `text`.
std::string Position(std::string_view text, size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset > 0 ? offset - 1 : 0, text.size()));
  const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  const size_t line_start = before.rfind('\n');
  const size_t column = before.size() - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

ScenarioStep ParseStep(const nlohmann::json& json, size_t number, bool setup, int64_t previous_at) {
  ScenarioStep step;
  step.number = number;
  step.setup = setup;
  if (!json.is_object()) throw ScenarioError(StepName(step) + ": a step must be a JSON object");
  const auto action = json.find("do");
  if (action == json.end() || !action->is_string())
    throw ScenarioError(StepName(step) + ": \"do\" must name an action");
  step.action = action->get<std::string>();
  const auto at = json.find("at");
  if (setup) {
    if (at != json.end()) throw ScenarioError(StepName(step) + ": setup steps run before the start and have no \"at\"");
  } else {
    // Non-negative JSON integers are stored unsigned and negative ones signed, so the upper bound
    // applies only to unsigned values and only signed values can fall below 0; 10^12 + 1 and -1
    // are both refused.
    const bool in_range = at != json.end() && at->is_number_integer() &&
                          (at->is_number_unsigned() ? at->get<uint64_t>() <= static_cast<uint64_t>(kMaxScenarioMs)
                                                    : at->get<int64_t>() >= 0);
    if (!in_range) {
      throw ScenarioError(StepName(step) + ": \"at\" must be an integer from 0 to 10^12 (ms from the start)");
    }
    // Fits in int64_t because of the bound checked above.
    step.at_ms = at->get<int64_t>();
    // An equal "at" is allowed; steps with the same time run in file order.
    if (step.at_ms < previous_at) {
      throw ScenarioError(StepName(step) + ": \"at\" " + std::to_string(step.at_ms) +
                          " goes back before the previous step's " + std::to_string(previous_at));
    }
  }
  const ActionTable& actions = ScenarioActions();
  const ScenarioAction* found = actions.Find(step.action);
  if (found == nullptr) {
    throw ScenarioError(StepName(step) + ": unknown action \"" + step.action + "\" (did you mean \"" +
                        actions.Nearest(step.action) + "\"?)");
  }
  // Errors from the argument check or the action's maker get this step's name prefixed.
  try {
    step.run = found->make(CheckArguments(*found, json));
  } catch (const ScenarioError& error) {
    throw ScenarioError(StepName(step) + ": " + error.what());
  }
  return step;
}

// Reads a scenario's steps one at a time, handing each to `on_step` and dropping its JSON at once, so
// that a long scenario is never held as a whole document.
class StepReader {
 public:
  using OnStep = std::function<void(ScenarioStep)>;
  StepReader(OnStep on_setup_step, OnStep on_step)
      : on_setup_step_(std::move(on_setup_step)), on_step_(std::move(on_step)) {}

  // Parser callback. Top-level keys and arrays are at depth 1, so key_ records which array is
  // starting; elements of "setup" or "steps" are at depth 2 and end with object_end, or with value
  // for non-objects, which still reach ParseStep and are refused there.
  bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (depth == 1 && event == Event::key) key_ = parsed.get<std::string>();
    if (depth == 1 && event == Event::array_start) list_ = key_ == "setup" || key_ == "steps" ? key_ : "";
    if (depth == 1 && event == Event::array_end) list_.clear();
    const bool step = depth == 2 && !list_.empty() && (event == Event::object_end || event == Event::value);
    if (!step) return true;
    if (list_ == "setup") {
      on_setup_step_(ParseStep(parsed, ++setup_count_, true, 0));
    } else {
      ScenarioStep next = ParseStep(parsed, ++step_count_, false, previous_at_);
      previous_at_ = next.at_ms;
      on_step_(std::move(next));
    }
    // Returning false drops the element, leaving "steps": [] in the document, so ParseScenario can
    // still check the array's type.
    return false;  // read: not kept in the document
  }

 private:
  OnStep on_setup_step_;
  OnStep on_step_;
  std::string key_;   // the top-level key being read
  std::string list_;  // "setup" or "steps" while reading its array
  // Setup and ordinary steps are numbered separately from 1; previous_at_ starts at 0, so the
  // first step's "at" only has to be 0 or more.
  size_t setup_count_ = 0;
  size_t step_count_ = 0;
  int64_t previous_at_ = 0;
};

// Reads `text` through `reader`; answers what is left of the document.
nlohmann::json Read(std::string_view text, StepReader reader) {
  try {
    return nlohmann::json::parse(text, std::move(reader));
  } catch (const nlohmann::json::parse_error& error) {
    throw ScenarioError("the scenario is not valid JSON at " + Position(text, error.byte));
  }
}

void Run(const ScenarioStep& step, ScenarioContext& context) {
  try {
    step.run(context);
  } catch (const ScenarioError& error) {
    throw ScenarioError(StepName(step) + ": " + error.what());
  }
}

}  // namespace

// Setup steps keep their runners; ordinary steps are only counted and rebuilt at play time. A step
// error aborts the parse, so it is reported before any bad top-level key or type.
Scenario ParseScenario(std::string json_text) {
  Scenario scenario;
  const nlohmann::json document =
      Read(json_text, StepReader([&](ScenarioStep step) { scenario.setup.push_back(std::move(step)); },
                                 [&](ScenarioStep) { ++scenario.step_count; }));
  if (!document.is_object()) throw ScenarioError("the scenario must be a JSON object");
  for (const auto& [key, value] : document.items()) {
    if (key != "description" && key != "setup" && key != "steps") {
      throw ScenarioError("unknown key \"" + key + "\" (a scenario has \"description\", \"setup\" and \"steps\")");
    }
  }
  if (const auto description = document.find("description"); description != document.end()) {
    if (!description->is_string()) throw ScenarioError("\"description\" must be a string");
    scenario.description = description->get<std::string>();
  }
  if (const auto setup = document.find("setup"); setup != document.end() && !setup->is_array()) {
    throw ScenarioError("\"setup\" must be an array");
  }
  if (const auto steps = document.find("steps"); steps == document.end() || !steps->is_array()) {
    throw ScenarioError("\"steps\" must be an array");
  }
  // json_text is moved only after Read, which viewed it, has returned.
  scenario.text = std::move(json_text);
  return scenario;
}

void PlaySetup(const Scenario& scenario, ScenarioContext& context) {
  for (const ScenarioStep& step : scenario.setup) Run(step, context);
}

// The setup callback ignores setup steps, which PlaySetup runs. Each step sleeps until start plus
// its "at", measured from one fixed start, so time spent parsing and running steps does not push
// later steps back. RunUntilIdle lets what a step caused run before the next step.
void PlayScenario(Agent& agent, const Scenario& scenario, ScenarioContext& context) {
  const auto start = std::chrono::steady_clock::now();
  const bool manual_clock = agent.clock().manual();
  Read(scenario.text, StepReader([](ScenarioStep) {},
                                 [&](ScenarioStep step) {
                                   if (manual_clock) {
                                     agent.AdvanceTo(step.at_ms);
                                   } else {
                                     std::this_thread::sleep_until(start + std::chrono::milliseconds(step.at_ms));
                                   }
                                   Run(step, context);
                                   agent.RunUntilIdle();
                                 }));
}

}  // namespace agent
