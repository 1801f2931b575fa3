#pragma once
// A scenario: what the simulator plays against the product, read from JSON:
//   {"description": "...",
//    "setup": [{"do": "refuse_plugin", "name": "DialogQueue"}],
//    "steps": [{"at": 0, "do": "profile", "state": 2}, ...]}
// Setup steps run before the product is loaded; steps run in order once it has started, "at" being
// agent time in ms from the start, never going back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "agent/scenario_actions.h"

namespace agent {

struct ScenarioStep {
  size_t number = 0;  // from 1, as error messages name it ("setup step 1", "step 3")
  bool setup = false;
  int64_t at_ms = 0;
  std::string action;
  ScenarioStepRunner run;
};

// A checked scenario. Its steps are read again, one at a time, as they are played, so that a long
// scenario's memory is its text alone.
struct Scenario {
  std::string description;
  std::vector<ScenarioStep> setup;
  size_t step_count = 0;
  std::string text;
};

// Reads and checks the whole scenario against ScenarioActions(); throws ScenarioError naming the step
// at fault (invalid JSON: with its line and column; an unknown action: with the nearest known one).
Scenario ParseScenario(std::string json_text);

// Runs the setup steps.
void PlaySetup(const Scenario& scenario, ScenarioContext& context);
// Plays every step: moves agent time to the step's "at" (running what comes due), runs the step,
// then lets the agent run what the step caused. A step that cannot be carried out throws
// ScenarioError naming it. A manual clock is advanced; on the real clock the player waits.
void PlayScenario(Agent& agent, const Scenario& scenario, ScenarioContext& context);

}  // namespace agent
