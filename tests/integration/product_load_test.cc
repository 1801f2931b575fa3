// The built product, loaded and driven by the substitute agent exactly as the suite's agent does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "agent/agent.h"
#include "agent/text.h"
#include "host/errors.h"
#include "support/built_files.h"

namespace agent {
namespace {

using ::testing::IsEmpty;

// Loads, initialises and starts the product; answers Start's result.
uint32_t LoadAndStart(Agent& agent, std::optional<Product>& hub) {
  hub.emplace(agent.LoadProduct(test::BuiltFile(test::LibraryFile(u"brenwick.dll"))));
  EXPECT_TRUE(*hub) << ToUtf8(hub->load_error()) << " create result " << hub->create_result();
  EXPECT_EQ(hub->Init(), winerr::kSuccess);
  const uint32_t started = hub->Start();
  agent.RunUntilIdle();
  return started;
}

// Uninitialises and releases the product and expects the agent to find nothing left behind.
void ReleaseAndCheck(Agent& agent, Product& hub) {
  EXPECT_EQ(hub.UnInit(), winerr::kSuccess);
  hub.Release();
  const ShutdownReport report = agent.Shutdown();
  EXPECT_THAT(report.leaks, IsEmpty());
  EXPECT_THAT(report.faults, IsEmpty());
}

TEST(ProductLoadTest, RunsTheWholeLifecycleAndGivesEverythingBack) {
  Agent agent(Mode::kManual);
  std::optional<Product> hub;
  ASSERT_EQ(LoadAndStart(agent, hub), winerr::kSuccess);
  EXPECT_EQ(hub->Stop(), winerr::kSuccess);
  ReleaseAndCheck(agent, *hub);
}

TEST(ProductLoadTest, WithoutAnyComponentOnlyTheWebTrafficNotifierStarts) {
  Agent agent(Mode::kManual);
  // Without the components the notifiers watch, only the web traffic notifier, which needs none, starts
  // (the hub's own tests cover a start where no notifier starts).
  for (const auto& fake : agent.fakes().all()) agent.components().Unregister(fake->id());
  std::optional<Product> hub;
  EXPECT_EQ(LoadAndStart(agent, hub), winerr::kSuccess);
  ReleaseAndCheck(agent, *hub);
}

TEST(ProductLoadTest, TheObjectNameIsCaseSensitive) {
  Agent agent(Mode::kManual);
  ProductOptions options;
  options.object_name = u"brenwick";
  Product hub = agent.LoadProduct(test::BuiltFile(test::LibraryFile(u"brenwick.dll")), options);
  EXPECT_FALSE(hub);
  EXPECT_TRUE(hub.load_error().empty()) << "the library itself loaded";
  EXPECT_EQ(hub.create_result(), winerr::kNotFound);
  EXPECT_TRUE(agent.Shutdown().clean());
}

TEST(ProductLoadTest, AMissingLibraryIsReportedNotFatal) {
  Agent agent(Mode::kManual);
  Product hub = agent.LoadProduct(test::BuiltFile("no_such_module.dll"));
  EXPECT_FALSE(hub);
  EXPECT_THAT(ToUtf8(hub.load_error()), ::testing::HasSubstr("cannot load"));
  EXPECT_EQ(hub.Init(), winerr::kGenFailure);
}

}  // namespace
}  // namespace agent
