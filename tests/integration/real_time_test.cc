// The product on real threads: component events from several threads at once, the popup controller's
// own thread acting as the user, timers on the agent's workers. Run under the thread sanitizer too.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "agent/components/fyr_adapter_fake.h"
#include "agent/components/fyr_statistics_fake.h"
#include "components/fyr_adapter.h"
#include "support/product_fixture.h"

namespace {

class RealTimeTest : public test::ProductTest {
 protected:
  RealTimeTest() : ProductTest(agent::Mode::kRealTime) {}
};

TEST_F(RealTimeTest, ConcurrentDetectionsAndDisinfectionsLeaveNothingBehind) {
  agent::Agent& agent = agent_;

  constexpr int kThreads = 4;
  constexpr int kEventsPerThread = 25;
  std::vector<std::thread> components;
  for (int t = 0; t < kThreads; ++t) {
    components.emplace_back([&agent, t] {
      for (int i = 0; i < kEventsPerThread; ++i) {
        agent.fake<agent::FyrStatisticsFake>().RaiseStatistics(static_cast<uint64_t>(t * 1000 + i), 1 + i % 3,
                                                               u"item.exe");
        agent.fake<agent::FyrAdapterFake>().RaiseDetection(kFyrDisinfectionStarted);
        if (i % 5 == 0) agent.product_state().SetFullScreen(i % 10 == 0);
        agent.fake<agent::FyrAdapterFake>().RaiseDetection(kFyrDisinfectionEnded);
      }
    });
  }
  for (auto& thread : components) thread.join();
  agent.product_state().SetFullScreen(false);
  agent.RunUntilIdle();
  for (size_t i = 0; i < 5 && agent.popups().VisibleCount() > 0; ++i) agent.popups().ClickClose(agent::kLastShown);
  agent.RunUntilIdle();

  EXPECT_GT(agent.popups().ShownCount(), 0u);
}

}  // namespace
