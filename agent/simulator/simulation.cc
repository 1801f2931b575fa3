#include "agent/simulator/simulation.h"

#include "agent/agent.h"
#include "agent/scenario.h"
#include "agent/simulator/product_log.h"
#include "agent/text.h"
#include "host/errors.h"

namespace agent {
namespace {

// What a long run keeps for inspection besides what it prints: the scenario's expect steps look back
// at most this far, and popups that are over are forgotten beyond this many.
constexpr size_t kTimelineHistory = 10'000;
constexpr size_t kPopupHistory = 256;

// Plays the scenario's steps; false when one of them stopped the scenario.
bool Play(Agent& agent, const Scenario& scenario, ScenarioContext& context, std::ostream& errors) {
  try {
    PlayScenario(agent, scenario, context);
    return true;
  } catch (const ScenarioError& error) {
    errors << "scenario stopped: " << error.what() << '\n';
    agent.timeline().Append(TimelineKind::kNote, u"scenario stopped: " + FromUtf8(error.what()));
    return false;
  }
}

// Initialises and starts the product, plays the scenario, stops and uninitialises it, as the suite's
// agent would. A product that does not start still sees the scenario played, its events reaching no
// one, so that the scenario's expect steps can check what it said. False when a step stopped it.
bool Run(Agent& agent, Product& product, const Scenario& scenario, ScenarioContext& context, std::ostream& errors) {
  const uint32_t initialised = product.Init();
  agent.RunUntilIdle();
  if (initialised != winerr::kSuccess) {
    agent.timeline().Append(TimelineKind::kNote,
                            u"the product did not initialise (" + DescribeResult(initialised) + u")");
    return Play(agent, scenario, context, errors);
  }
  const uint32_t started = product.Start();
  agent.RunUntilIdle();
  if (started != winerr::kSuccess) {
    agent.timeline().Append(TimelineKind::kNote,
                            u"the product did not start (" + DescribeResult(started) +
                                (started == winerr::kFunctionFailed ? u": no notifier started" : u"") + u")");
  }
  const bool played = Play(agent, scenario, context, errors);
  if (started == winerr::kSuccess) {  // a hub that cannot start stops itself
    product.Stop();
    agent.RunUntilIdle();
  }
  product.UnInit();
  agent.RunUntilIdle();
  return played;
}

}  // namespace

int RunSimulation(SimulationOptions options, std::ostream& out, std::ostream& errors) {
  Scenario scenario;
  try {
    scenario = ParseScenario(std::move(options.scenario_json));
  } catch (const ScenarioError& error) {
    errors << "bad scenario: " << error.what() << '\n';
    return kSimulationBadScenario;
  }
  if (!scenario.description.empty() && options.format == OutputFormat::kText) {
    out << "Scenario: " << scenario.description << "\n\n";
  }

  TimelinePrinter printer(out, options.format, options.verbose);
  Agent agent(options.real_time ? Mode::kRealTime : Mode::kManual);
  agent.timeline().SetHistoryLimit(kTimelineHistory);
  agent.popups().SetHistoryLimit(kPopupHistory);
  agent.popup_results().SetHistoryLimit(kPopupHistory);
  agent.elevated_operations().SetHistoryLimit(kPopupHistory);
  agent.timeline().SetListener([&printer](const TimelineEntry& entry) { printer.Print(entry); });
  const std::unique_ptr<ProductLog> log = ProductLog::Start(options.library_folder, agent.timeline());

  ScenarioContext context{agent};
  bool load_failed = false;
  bool scenario_failed = false;
  try {
    PlaySetup(scenario, context);
  } catch (const ScenarioError& error) {
    errors << "scenario stopped: " << error.what() << '\n';
    scenario_failed = true;
  }
  if (!scenario_failed) {
    Product product = agent.LoadProduct(options.module_path);
    if (!product) {
      load_failed = true;
    } else {
      scenario_failed = !Run(agent, product, scenario, context, errors);
      product.Release();
    }
  }
  const ShutdownReport report = agent.Shutdown();
  agent.timeline().SetListener(nullptr);

  int exit_code = report.clean() ? kSimulationClean : kSimulationLeaked;
  if (scenario_failed) exit_code = kSimulationBadScenario;
  if (load_failed) exit_code = kSimulationLoadFailed;
  printer.PrintSummary(report.leaks, report.faults, exit_code);
  return exit_code;
}

}  // namespace agent
