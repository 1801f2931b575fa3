#include "agent/simulator/simulation.h"

#include <exception>

#include "agent/agent.h"
#include "agent/scenario.h"
#include "agent/simulator/product_log.h"
#include "agent/simulator/timeline_printer.h"
#include "agent/text.h"
#include "host/errors.h"
#include "platform/clock.h"

namespace agent {
namespace {

// Milliseconds of a local time counted as if it were UTC: differences between two of them are
// agent time, whatever the offset.
int64_t LocalMs(const CivilTime& time, int millisecond) { return UnixSecondsOf(time, 0) * 1000 + millisecond; }

void MergeLog(const ProductLog& log, int64_t start_local_ms, Timeline& timeline) {
  for (const ProductLogLine& line : log.Lines()) {
    timeline.AppendAt(LocalMs(line.local_time, line.millisecond) - start_local_ms, TimelineKind::kLog,
                      FromUtf8(line.level + " " + line.function + ": " + line.text));
  }
}

enum class RunOutcome { kPlayed, kNotStarted, kScenarioStopped };

// Starts the product, plays the scenario and stops the product.
RunOutcome Run(Agent& agent, Product& product, const Scenario& scenario, std::ostream& out) {
  if (product.Init() != winerr::kSuccess) return RunOutcome::kNotStarted;
  const uint32_t started = product.Start();
  agent.RunUntilIdle();
  if (started != winerr::kSuccess) {
    // The hub stops itself when no notifier starts.
    agent.timeline().Append(TimelineKind::kNote,
                            u"the product did not start (" + DescribeResult(started) +
                                (started == winerr::kFunctionFailed ? u": no notifier started" : u"") +
                                u"); the scenario is not played");
    return RunOutcome::kNotStarted;
  }
  RunOutcome outcome = RunOutcome::kPlayed;
  try {
    PlayScenario(agent, scenario);
  } catch (const ScenarioError& error) {
    out << "scenario stopped: " << error.what() << '\n';
    agent.timeline().Append(TimelineKind::kNote, u"scenario stopped: " + FromUtf8(error.what()));
    outcome = RunOutcome::kScenarioStopped;
  }
  product.Stop();
  agent.RunUntilIdle();
  return outcome;
}

}  // namespace

int RunSimulation(const SimulationOptions& options, std::ostream& out) {
  Scenario scenario;
  try {
    scenario = ParseScenario(options.scenario_json);
  } catch (const ScenarioError& error) {
    out << "bad scenario: " << error.what() << '\n';
    return kSimulationBadScenario;
  }
  if (!scenario.description.empty()) out << "Scenario: " << scenario.description << "\n\n";

  std::unique_ptr<ProductLog> log = ProductLog::Start(options.library_folder);
  Agent agent(options.real_time ? Mode::kRealTime : Mode::kManual);
  const platform::LocalTime start = platform::LocalNow();
  const int64_t start_local_ms =
      LocalMs(CivilTime{start.year, start.month, start.day, start.hour, start.minute, start.second}, start.millisecond);

  bool load_failed = false;
  bool scenario_failed = false;
  {
    Product product = agent.LoadProduct(options.module_path);
    if (!product) {
      load_failed = true;
    } else {
      scenario_failed = Run(agent, product, scenario, out) == RunOutcome::kScenarioStopped;
      product.UnInit();
      agent.RunUntilIdle();
      product.Release();
    }
  }
  const ShutdownReport report = agent.Shutdown();
  if (options.verbose && log) MergeLog(*log, start_local_ms, agent.timeline());

  PrintTimeline(out, agent.timeline().Entries(), options.verbose);
  out << '\n';
  PrintList(out, "Leaks", report.leaks);
  PrintList(out, "Faults", report.faults);
  if (load_failed) return kSimulationLoadFailed;
  if (scenario_failed) return kSimulationBadScenario;
  return report.clean() ? kSimulationClean : kSimulationLeaked;
}

}  // namespace agent
