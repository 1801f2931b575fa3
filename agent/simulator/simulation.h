#pragma once
// One run of the simulator: load the product into a fresh agent, run the scenario's setup, start the
// product, play the scenario, stop it, check for leaks, printing the timeline as it happens.

#include <ostream>
#include <string>

#include "agent/simulator/timeline_printer.h"

namespace agent {

struct SimulationOptions {
  std::string scenario_json;
  std::u16string module_path;     // the product library
  std::u16string library_folder;  // where "lethrin.dll" is looked for, ending in a separator
  bool verbose = false;           // every line the product logs, not only errors and warnings
  bool real_time = false;         // the real clock and real threads
  OutputFormat format = OutputFormat::kText;
};

// Exit codes of a run (and of brenwick-agent).
inline constexpr int kSimulationClean = 0;
inline constexpr int kSimulationLeaked = 1;       // leaks or faults
inline constexpr int kSimulationBadScenario = 2;  // also a bad command line
inline constexpr int kSimulationLoadFailed = 3;

// The timeline goes to `out`; why a scenario was refused or stopped goes to `errors`.
int RunSimulation(SimulationOptions options, std::ostream& out, std::ostream& errors);

}  // namespace agent
