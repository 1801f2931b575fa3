// This program is built into a folder of its own, without the product console next to it: every
// attempt to open the console fails, as it does on a machine where the console is missing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/fyr_statistics_fake.h"
#include "common/console_launcher.h"
#include "common/popup_building.h"
#include "common/popup_handler_base.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"
#include "support/started_hub.h"

namespace {

using ::testing::ElementsAre;

// Collects the result strings in report order, for matching with ElementsAre.
std::vector<std::u16string> Results(agent::Agent& agent) {
  std::vector<std::u16string> results;
  for (const auto& report : agent.popup_results().Reports()) results.push_back(report.result);
  return results;
}

// Opening the console directly fails with 2 here, the same error the log lines below expect.
TEST(WithoutConsoleTest, TheConsoleCannotStartHere) { EXPECT_EQ(OpenHalvorn(nullptr), 2u); }

class ThreatLinkWithoutConsoleTest : public test::ProductTest {};

// The item popup's link still reports interacted when the console fails to open; the failure is
// logged with err 2.
TEST_F(ThreatLinkWithoutConsoleTest, TheLinkLogsTheFailureAndStillReportsInteracted) {
  test::LogCapture log;
  fake<agent::FyrStatisticsFake>().RaiseStatistics(5, 1, u"evil.exe");
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 0);
  agent_.RunUntilIdle();
  EXPECT_TRUE(log.Has("InfectedItemEventHandler::OnLinkClicked", "Failed to open halvorn err:2"));
  EXPECT_THAT(Results(agent_), ElementsAre(u"interacted"));
  // The host lists only launches that succeeded, while the timeline below also records the failed
  // attempt.
  EXPECT_TRUE(agent_.host_environment().Launches().empty());
  const auto launches = agent_.timeline().Entries(agent::TimelineKind::kLaunch);
  ASSERT_EQ(launches.size(), 1u) << "the failed start is in the timeline";
  // The attempt carries the same four quoted arguments as a successful launch, with event id 5.
  EXPECT_EQ(launches[0].text, u"halvorn.exe \"source:popup\" \"sett15\" \"task912\" \"tparam5\": failed with 2");
}

// Builds a popup directly through a started hub, with a NotificationOpenerPopupHandler instead of
// a notifier.
TEST(OpenerWithoutConsoleTest, TheLinkLogsTheFailureAndStillReportsInteracted) {
  agent::Agent agent(agent::Mode::kManual);
  test::LogCapture log;
  {
    // The hub is scoped so it stops, and releases what it holds, before the agent is shut down.
    test::StartedHub hub(agent);
    // A single page of type 0 with handler 4, routed with kForce.
    static constexpr popup::Popup kPopup{.pages = {{.type = 0, .handler = 4u}}, .route = popup::Route::kForce};
    const popup::PopupType types[] = {hub.popups().RegisterPopupType()};
    // The factory runs for each page and dereferences page.handler, which this popup's only page
    // sets to 4.
    popup::BuildAndShow({hub.internal(), types}, kPopup, {}, [&](const popup::Page& page) {
      return new NotificationOpenerPopupHandler(&hub.internal(), 3, *page.handler, 77);
    });
    agent.RunUntilIdle();
    EXPECT_EQ(agent.popups().ClickLink(agent::kLastShown), 0);
    agent.RunUntilIdle();
    // The type is unregistered while the hub is still alive.
    hub.popups().UnregisterPopupType(types[0]);
  }
  // The opener logs from its own OnLinkClicked with err 2 and still reports interacted.
  EXPECT_TRUE(log.Has("NotificationOpenerPopupHandler::OnLinkClicked", "OpenHalvornNotification failed err: 2"));
  EXPECT_THAT(Results(agent), ElementsAre(u"interacted"));
  EXPECT_TRUE(agent.host_environment().Launches().empty());
  EXPECT_TRUE(agent.Shutdown().clean());
}

}  // namespace
