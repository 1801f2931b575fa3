// The simulator run in-process on the built product and the built logging library, as a user runs
// brenwick-agent: its command line, its output as text and as JSON lines, and every scenario of the
// repository.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "agent/simulator/command_line.h"
#include "agent/simulator/default_scenario.h"
#include "agent/simulator/simulation.h"
#include "agent/text.h"
#include "hub/notifier_list.h"
#include "platform/library.h"
#include "support/built_files.h"
#include "support/temp_folder.h"

namespace agent {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The library folder comes from BRENWICK_BIN_DIR, or "." when it is unset, always with a trailing
// "/". The module path is that folder plus the platform's name for brenwick.dll.
SimulationOptions Options(std::string scenario) {
  const char* folder = std::getenv("BRENWICK_BIN_DIR");
  SimulationOptions options;
  options.library_folder = FromUtf8(std::string(folder != nullptr ? folder : ".") + "/");
  options.module_path = options.library_folder + platform::PlatformLibraryName(u"brenwick.dll");
  options.scenario_json = std::move(scenario);
  return options;
}

struct Outcome {
  // Stays -1 only if an outcome is built without running anything.
  int exit_code = -1;
  std::string out;
  std::string errors;
};

// Captures standard output and standard error as strings so tests can search them.
Outcome Simulate(const SimulationOptions& options) {
  std::ostringstream out;
  std::ostringstream errors;
  const int code = RunSimulation(options, out, errors);
  return {code, out.str(), errors.str()};
}

Outcome CommandLine(std::vector<std::string> arguments) {
  // The program name becomes argv[0], as a shell would pass it.
  arguments.insert(arguments.begin(), "brenwick-agent");
  std::vector<const char*> argv;
  // The pointers point into arguments, which is not changed after this loop and lives until
  // RunCommandLine returns.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out;
  std::ostringstream errors;
  const int code = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, errors);
  return {code, out.str(), errors.str()};
}

TEST(SimulatorTest, PlaysTheDefaultScenarioAndEndsClean) {
  SimulationOptions options = Options(std::string(kDefaultScenario));
  // verbose corresponds to -v and makes the DEBUG trace lines appear in out.
  options.verbose = true;
  const Outcome run = Simulate(options);
  EXPECT_EQ(run.exit_code, kSimulationClean) << run.out << run.errors;
  EXPECT_THAT(run.out, HasSubstr("QvCreateObject(\"Brenwick\") -> 0 (success)"));
  EXPECT_THAT(run.out, HasSubstr("launch   halvorn.exe \"source:popup\" \"sett15\" \"task912\" \"tparam1001\""));
  EXPECT_THAT(run.out, HasSubstr("QvDestroyObject(\"Brenwick\")"));
  EXPECT_THAT(run.out, HasSubstr("DEBUG CBrenwick::Init: -> CBrenwick::Init()")) << "-v shows every log line";
  EXPECT_THAT(run.out, HasSubstr("Leaks: none"));
  EXPECT_THAT(run.errors, IsEmpty());
}

TEST(SimulatorTest, WritesTheTimelineAsJsonLinesWithPopupNumbersAndFields) {
  SimulationOptions options = Options(std::string(kDefaultScenario));
  options.format = OutputFormat::kJsonLines;
  const Outcome run = Simulate(options);
  ASSERT_EQ(run.exit_code, kSimulationClean) << run.errors;
  std::vector<nlohmann::json> lines;
  std::istringstream text(run.out);
  // Each output line must be one JSON object. parse throws on any other line, which fails the
  // test.
  for (std::string line; std::getline(text, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_FALSE(lines.empty());
  const auto first_shown = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["kind"] == "shown"; });
  ASSERT_NE(first_shown, lines.end());
  // Popups are numbered from 1, and the first appears 1000 ms into the default scenario.
  EXPECT_EQ((*first_shown)["popup"], 1);
  EXPECT_EQ((*first_shown)["time_ms"], 1000);
  EXPECT_EQ((*first_shown)["fields"]["icon"], "qvui_icon_critical");
  EXPECT_EQ((*first_shown)["fields"]["timeout_s"], 30);
  const auto launch = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["kind"] == "launch"; });
  ASSERT_NE(launch, lines.end());
  EXPECT_EQ((*launch)["fields"]["program"], "halvorn.exe");
  EXPECT_EQ((*launch)["fields"]["arguments"], nlohmann::json({"source:popup", "sett15", "task912", "tparam1001"}));
  // The last line is always the summary, here with exit code 0 and an empty list of leaks.
  EXPECT_EQ(lines.back()["kind"], "summary");
  EXPECT_EQ(lines.back()["exit_code"], 0);
  EXPECT_EQ(lines.back()["leaks"], nlohmann::json::array());
}

TEST(SimulatorTest, TheDefaultScenarioShowsAPopupOfEveryNotifier) {
  SimulationOptions options = Options(std::string(kDefaultScenario));
  options.format = OutputFormat::kJsonLines;
  const Outcome run = Simulate(options);
  ASSERT_EQ(run.exit_code, kSimulationClean) << run.errors;
  std::set<std::string> titles;
  std::set<std::string> links;
  std::istringstream text(run.out);
  for (std::string line; std::getline(text, line);) {
    const nlohmann::json entry = nlohmann::json::parse(line);
    if (entry["kind"] != "shown") continue;
    // Collects the titles and link captions of every shown popup across the whole run.
    if (entry["fields"].contains("title")) titles.insert(entry["fields"]["title"]);
    if (entry["fields"].contains("link")) links.insert(entry["fields"]["link"]);
  }
  // A notifier is seen when a popup shown carries one of its titles; one whose titles are all the
  // event's own, when a popup shown carries its link caption.
  const std::vector<std::span<const popup::Popup>> notifiers = hub::ProductionPopups();
  for (size_t notifier = 0; notifier < notifiers.size(); ++notifier) {
    std::vector<std::string> its_titles;
    std::vector<std::string> its_links;
    for (const popup::Popup& popup : notifiers[notifier]) {
      for (const popup::Page& page : popup.pages) {
        // Only titles and links of kind kString name a notifier's fixed text; other kinds are
        // skipped.
        if (page.title.kind() == popup::Text::Kind::kString)
          its_titles.push_back(ToUtf8(test::EnglishText(page.title.id())));
        if (page.link.kind() == popup::Text::Kind::kString)
          its_links.push_back(ToUtf8(test::EnglishText(page.link.id())));
      }
    }
    // A notifier with no fixed title is checked by its link captions instead.
    const bool by_link = its_titles.empty();
    const std::set<std::string>& seen = by_link ? links : titles;
    const std::vector<std::string>& its = by_link ? its_links : its_titles;
    // Any one of the notifier's texts seen on screen is enough.
    EXPECT_TRUE(std::any_of(its.begin(), its.end(), [&](const auto& t) { return seen.contains(t); }))
        << "notifier " << notifier
        << " of the hub's list shows nothing; its " << (by_link ? "links: " : "titles: ") << ::testing::PrintToString(its);
  }
}

TEST(SimulatorTest, ShowsTheProductsErrorLinesWithoutBeingAskedToShowTheLog) {
  const Outcome run =
      Simulate(Options(R"({"setup": [{"do": "refuse_plugin", "name": "FyrStatisticsClient", "code": 632}],
                                       "steps": []})"));
  EXPECT_EQ(run.exit_code, kSimulationClean) << run.out;
  EXPECT_THAT(run.out, HasSubstr("ERROR CVyxNotifier::Init: Failed to get IFyrStatisticsClient: 632"));
  EXPECT_THAT(run.out, HasSubstr("ERROR CBrenwick::Start: A Plugin failed to start"));
  EXPECT_THAT(run.out, Not(HasSubstr("DEBUG"))) << "trace lines only with -v";
}

TEST(SimulatorTest, AMalformedScenarioStopsBeforeLoadingAnything) {
  const Outcome run = Simulate(Options(R"({"steps": [{"at": 0, "do": "jump"}]})"));
  // An unknown action is rejected while the scenario is read, before the module is loaded.
  EXPECT_EQ(run.exit_code, kSimulationBadScenario);
  EXPECT_THAT(run.errors, HasSubstr("bad scenario: step 1 (\"jump\"): unknown action \"jump\" (did you mean"));
  EXPECT_THAT(run.out, Not(HasSubstr("QvCreateObject")));
}

TEST(SimulatorTest, AStepThatCannotBeCarriedOutStopsTheScenarioAndTheProductStillStops) {
  // Popup 7 is never shown, so the step fails during the run. The exit code is still the
  // bad-scenario one, but the product is destroyed and checked for leaks.
  const Outcome run = Simulate(Options(R"({"steps": [{"at": 0, "do": "click_link", "popup": 7}]})"));
  EXPECT_EQ(run.exit_code, kSimulationBadScenario);
  EXPECT_THAT(run.errors, HasSubstr("scenario stopped: step 1 (\"click_link\"): no such popup on screen"));
  EXPECT_THAT(run.out, HasSubstr("QvDestroyObject(\"Brenwick\")"));
  EXPECT_THAT(run.out, HasSubstr("Leaks: none"));
}

TEST(SimulatorTest, AModuleThatDoesNotLoadFails) {
  SimulationOptions options = Options(R"({"steps": []})");
  // A path that cannot load yields kSimulationLoadFailed.
  options.module_path = u"/nonexistent/brenwick.dll";
  const Outcome run = Simulate(options);
  EXPECT_EQ(run.exit_code, kSimulationLoadFailed);
  EXPECT_THAT(run.out, HasSubstr("cannot load"));
}

struct CommandLineCase {
  // Used as the test's name by the instantiation below.
  const char* name;
  std::vector<std::string> arguments;
  int exit_code;
  const char* out;     // a part of the standard output, or null
  const char* errors;  // a part of the standard error, or null
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, FollowsTheUsualConventions) {
  const Outcome run = CommandLine(GetParam().arguments);
  EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.out << run.errors;
  if (GetParam().out != nullptr) {
    EXPECT_THAT(run.out, HasSubstr(GetParam().out));
  }
  if (GetParam().errors != nullptr) {
    EXPECT_THAT(run.errors, HasSubstr(GetParam().errors));
  }
}

// Help, version and action listing exit 0. Every command-line error exits with
// kSimulationBadScenario and names the offending argument or file in standard error.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "--list-actions", nullptr},
        CommandLineCase{"Version", {"--version"}, 0, "brenwick-agent 0.", nullptr},
        CommandLineCase{"ListActions", {"--list-actions"}, 0, "  vshield_disinfect code:uint32\n", nullptr},
        CommandLineCase{"UnknownOption", {"--colour"}, kSimulationBadScenario, nullptr, "--colour"},
        CommandLineCase{"TwoScenarios", {"a.json", "b.json"}, kSimulationBadScenario, nullptr, "b.json"},
        CommandLineCase{"MissingScenario",
                        {"/nonexistent/s.json"},
                        kSimulationBadScenario,
                        nullptr,
                        "cannot read scenario /nonexistent/s.json: no such file"},
        CommandLineCase{
            "FolderAsScenario", {"/"}, kSimulationBadScenario, nullptr, "cannot read scenario /: not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every scenario of the repository plays to its end with no leak and no fault; the failure scenarios
// check with their own expect steps that the product said what it should.
TEST(ScenarioFilesTest, EveryScenarioPlaysCleanly) {
  // Counts the scenarios played; the final check needs more than one, so an empty folder fails the
  // test.
  size_t played = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(BRENWICK_SOURCE_DIR) + "/scenarios")) {
    if (entry.path().extension() != ".json") continue;
    // Each file goes through the same command line a user would type.
    const Outcome run = CommandLine({entry.path().string()});
    EXPECT_EQ(run.exit_code, kSimulationClean) << entry.path() << "\n" << run.errors << run.out;
    ++played;
  }
  EXPECT_GT(played, 1u);
}

}  // namespace
}  // namespace agent
