#pragma once
// One run of the simulator: load the product into a fresh agent, start it, play the scenario, stop
// it, check for leaks and print the timeline.

#include <ostream>
#include <string>

namespace agent {

struct SimulationOptions {
  std::string scenario_json;
  std::u16string module_path;     // the product library
  std::u16string library_folder;  // where "lethrin.so" is looked for, ending in a separator
  bool verbose = false;           // merge the product's log lines into the timeline
  bool real_time = false;
};

// Exit codes of a run.
inline constexpr int kSimulationClean = 0;
inline constexpr int kSimulationLeaked = 1;  // leaks or faults
inline constexpr int kSimulationBadScenario = 2;
inline constexpr int kSimulationLoadFailed = 3;

int RunSimulation(const SimulationOptions& options, std::ostream& out);

}  // namespace agent
