/*
 * Parses brenwick-agent's arguments with CLI11, fills SimulationOptions and hands them to
 * RunSimulation, answering its exit code. A refused command line or an unreadable scenario file
 * answers kSimulationBadScenario, while --help and --version answer through CLI11's own exit
 * handling. --list-actions prints the scenario actions and returns before any product is located.
 * Without a scenario argument the built-in default scenario text is played.
 */
#include "agent/simulator/command_line.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>

#include "agent/scenario_actions.h"
#include "agent/simulator/default_scenario.h"
#include "agent/simulator/simulation.h"
#include "platform/module.h"
#include "platform/text.h"

namespace agent {
namespace {

// The scenario file's text, or why it cannot be read.
bool ReadScenario(const std::string& path, std::string& text, std::string& error) {
  // `status` keeps the filesystem checks from throwing; when a check fails, exists answers false
  // and the file is reported as "no such file".
  std::error_code status;
  if (!std::filesystem::exists(path, status)) {
    error = "no such file";
    return false;
  }
  if (!std::filesystem::is_regular_file(path, status)) {
    error = "not a file";
    return false;
  }
  // Opened at the end so that tellg gives the file's size; the text is sized to it, then read from
  // the start in one read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = "cannot be opened";
    return false;
  }
  text.resize(static_cast<size_t>(file.tellg()));
  file.seekg(0);
  if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
    error = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& errors) {
  CLI::App app{
      "Plays a scenario against the product library in the substitute agent and prints the timeline as it happens.\n"
      "Exit codes: 0 clean, 1 leaks or faults, 2 a bad command line or scenario, or a step that could not be\n"
      "carried out, 3 the product did not load.",
      "brenwick-agent"};
  std::string scenario_path;
  std::string module_path;
  bool json = false;
  bool list_actions = false;
  SimulationOptions options;
  app.add_option("scenario", scenario_path, "Scenario file (JSON); the built-in default scenario when omitted");
  app.add_flag("-v,--verbose", options.verbose, "Show every line the product logs, not only errors and warnings");
  app.add_option("--module", module_path, "The product library (default: the one next to this program)");
  app.add_flag("--real-time", options.real_time, "Run on the real clock with real threads (steps wait for their time)");
  app.add_flag("--json", json, "Write the timeline as JSON lines instead of text");
  app.add_flag("--list-actions", list_actions, "List every scenario action with its arguments and exit");
  // Options start with "-" on every platform: "/path" is a scenario file, not a Windows-style option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string("brenwick-agent ") + BRENWICK_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done, out, errors);  // --help and --version
  } catch (const CLI::ParseError& error) {
    app.exit(error, out, errors);
    // app.exit prints why the line was refused; its own return value is ignored so that a bad
    // command line always answers kSimulationBadScenario.
    return kSimulationBadScenario;
  }

  if (list_actions) {
    out << DescribeActions(ScenarioActions());
    return kSimulationClean;
  }
  options.format = json ? OutputFormat::kJsonLines : OutputFormat::kText;
  uint32_t error = 0;
  const std::u16string executable = platform::ExecutablePath(&error);
  // The program's folder, keeping its trailing separator; when there is no separator, rfind
  // answers npos, npos + 1 wraps to 0, and the folder is empty.
  options.library_folder = executable.substr(0, executable.rfind(platform::kPathSeparator) + 1);
  // The default product is the platform's name for brenwick.dll in that folder; a --module path is
  // read as UTF-8.
  options.module_path = module_path.empty() ? options.library_folder + platform::PlatformLibraryName(u"brenwick.dll")
                                            : platform::Utf8ToUtf16(module_path);

  if (scenario_path.empty()) {
    options.scenario_json = std::string(kDefaultScenario);
  } else if (std::string reason; !ReadScenario(scenario_path, options.scenario_json, reason)) {
    errors << "cannot read scenario " << scenario_path << ": " << reason << '\n';
    return kSimulationBadScenario;
  }
  return RunSimulation(std::move(options), out, errors);
}

}  // namespace agent
