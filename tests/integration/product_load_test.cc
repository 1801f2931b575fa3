// The built product, loaded and driven by the substitute agent exactly as the suite's agent does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "agent/agent.h"
#include "agent/text.h"
#include "host/errors.h"

namespace agent {
namespace {

using ::testing::IsEmpty;

std::u16string BuiltLibrary(const char* file_name) {
  const char* folder = std::getenv("BRENWICK_BIN_DIR");
  return FromUtf8(std::string(folder != nullptr ? folder : ".") + "/" + file_name);
}

TEST(ProductLoadTest, RunsTheWholeLifecycleAndGivesEverythingBack) {
  Agent agent(Mode::kManual);
  Product hub = agent.LoadProduct(BuiltLibrary("brenwick.so"));
  ASSERT_TRUE(hub) << ToUtf8(hub.load_error()) << " create result " << hub.create_result();
  ASSERT_EQ(hub.Init(), winerr::kSuccess);
  EXPECT_EQ(hub.Start(), winerr::kSuccess);
  agent.RunUntilIdle();
  EXPECT_EQ(hub.Stop(), winerr::kSuccess);
  EXPECT_EQ(hub.UnInit(), winerr::kSuccess);
  hub.Release();
  const ShutdownReport report = agent.Shutdown();
  EXPECT_THAT(report.leaks, IsEmpty());
  EXPECT_THAT(report.faults, IsEmpty());
}

TEST(ProductLoadTest, WhenNoNotifierCanStartTheHubStopsItselfAndAnswers1627) {
  Agent agent(Mode::kManual);
  // Without the components the notifiers watch, none starts.
  agent.components().Unregister(u"FyrStatisticsClient");
  agent.components().Unregister(u"FyrAdapterClient");
  Product hub = agent.LoadProduct(BuiltLibrary("brenwick.so"));
  ASSERT_TRUE(hub);
  ASSERT_EQ(hub.Init(), winerr::kSuccess);
  EXPECT_EQ(hub.Start(), winerr::kFunctionFailed);
  agent.RunUntilIdle();
  EXPECT_EQ(hub.UnInit(), winerr::kSuccess);
  hub.Release();
  const ShutdownReport report = agent.Shutdown();
  EXPECT_THAT(report.leaks, IsEmpty());
  EXPECT_THAT(report.faults, IsEmpty());
}

TEST(ProductLoadTest, TheObjectNameIsCaseSensitive) {
  Agent agent(Mode::kManual);
  ProductOptions options;
  options.object_name = u"brenwick";
  Product hub = agent.LoadProduct(BuiltLibrary("brenwick.so"), options);
  EXPECT_FALSE(hub);
  EXPECT_TRUE(hub.load_error().empty()) << "the library itself loaded";
  EXPECT_EQ(hub.create_result(), winerr::kNotFound);
  EXPECT_TRUE(agent.Shutdown().clean());
}

TEST(ProductLoadTest, AMissingLibraryIsReportedNotFatal) {
  Agent agent(Mode::kManual);
  Product hub = agent.LoadProduct(BuiltLibrary("no_such_module.so"));
  EXPECT_FALSE(hub);
  EXPECT_THAT(ToUtf8(hub.load_error()), ::testing::HasSubstr("cannot load"));
  EXPECT_EQ(hub.Init(), winerr::kGenFailure);
}

}  // namespace
}  // namespace agent
