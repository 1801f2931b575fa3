// brenwick-agent: plays a scenario against the product in the substitute agent and prints what
// happened. See docs/scenarios.md.

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "agent/simulator/default_scenario.h"
#include "agent/simulator/simulation.h"
#include "platform/module.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  CLI::App app{"Plays a scenario against brenwick.so in the substitute agent and prints the timeline."};
  std::string scenario_path;
  std::string module_path;
  agent::SimulationOptions options;
  app.add_option("scenario", scenario_path, "Scenario file (JSON); the built-in default scenario when omitted");
  app.add_flag("-v,--verbose", options.verbose, "Merge the product's log lines into the timeline");
  app.add_option("--module", module_path, "The product library (default: brenwick.so next to this program)");
  app.add_flag("--real-time", options.real_time, "Run on the real clock with real threads");
  CLI11_PARSE(app, argc, argv);

  uint32_t error = 0;
  const std::u16string executable = platform::ExecutablePath(&error);
  options.library_folder = executable.substr(0, executable.rfind(platform::kPathSeparator) + 1);
  options.module_path =
      module_path.empty() ? options.library_folder + u"brenwick.so" : platform::Utf8ToUtf16(module_path);

  if (scenario_path.empty()) {
    options.scenario_json = std::string(agent::kDefaultScenario);
  } else {
    std::ifstream file(scenario_path, std::ios::binary);
    if (!file) {
      std::cerr << "cannot open scenario " << scenario_path << '\n';
      return agent::kSimulationBadScenario;
    }
    std::ostringstream content;
    content << file.rdbuf();
    options.scenario_json = content.str();
  }
  return agent::RunSimulation(options, std::cout);
}
