#pragma once
// A scenario: what the simulator plays against the product, read from JSON:
//   {"description": "...", "steps": [{"at": 0, "do": "profile", "state": 2}, ...]}
// Steps run in order; "at" is agent time in ms from the start and never goes back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "agent/scenario_actions.h"

namespace agent {

struct ScenarioStep {
  size_t number = 0;  // from 1, as error messages name it
  int64_t at_ms = 0;
  std::string action;
  ScenarioStepRunner run;
};

struct Scenario {
  std::string description;
  std::vector<ScenarioStep> steps;
};

// Reads and checks the whole scenario; throws ScenarioError naming the step at fault.
Scenario ParseScenario(std::string_view json_text);

// Plays every step: moves agent time to the step's "at" (running what comes due), runs the step,
// then lets the agent run what the step caused. A step that cannot be carried out throws
// ScenarioError naming it. A manual agent advances its clock; a real-time agent waits.
void PlayScenario(Agent& agent, const Scenario& scenario);

}  // namespace agent
