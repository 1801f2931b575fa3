// The simulator run in-process on the built product and the built logging library.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "agent/simulator/default_scenario.h"
#include "agent/simulator/simulation.h"
#include "agent/text.h"

namespace agent {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

SimulationOptions Options(std::string scenario) {
  const char* folder = std::getenv("BRENWICK_BIN_DIR");
  SimulationOptions options;
  options.library_folder = FromUtf8(std::string(folder != nullptr ? folder : ".") + "/");
  options.module_path = options.library_folder + u"brenwick.so";
  options.scenario_json = std::move(scenario);
  return options;
}

TEST(SimulatorTest, PlaysTheDefaultScenarioAndEndsClean) {
  SimulationOptions options = Options(std::string(kDefaultScenario));
  options.verbose = true;
  std::ostringstream out;
  EXPECT_EQ(RunSimulation(options, out), kSimulationClean) << out.str();
  EXPECT_THAT(out.str(), HasSubstr("QvCreateObject(\"Brenwick\") -> 0 (success)"));
  EXPECT_THAT(out.str(), HasSubstr("QvDestroyObject(\"Brenwick\")"));
  EXPECT_THAT(out.str(), HasSubstr("CBrenwick::Init")) << "-v merges the product's log lines";
  EXPECT_THAT(out.str(), HasSubstr("Leaks: none"));
}

TEST(SimulatorTest, AMalformedScenarioStopsBeforeLoadingAnything) {
  std::ostringstream out;
  EXPECT_EQ(RunSimulation(Options(R"({"steps": [{"at": 0, "do": "jump"}]})"), out), kSimulationBadScenario);
  EXPECT_THAT(out.str(), HasSubstr("bad scenario: step 1 (\"jump\"): unknown action \"jump\""));
  EXPECT_THAT(out.str(), Not(HasSubstr("QvCreateObject")));
}

TEST(SimulatorTest, AModuleThatDoesNotLoadFails) {
  SimulationOptions options = Options(R"({"steps": []})");
  options.module_path = u"/nonexistent/brenwick.so";
  std::ostringstream out;
  EXPECT_EQ(RunSimulation(options, out), kSimulationLoadFailed);
  EXPECT_THAT(out.str(), HasSubstr("cannot load"));
}

}  // namespace
}  // namespace agent
