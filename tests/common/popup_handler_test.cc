/*
 * Tests popup event handlers by showing a one-page popup that carries a handler made by the test.
 * Each test then drives the popup through the agent's controller with closes, expiry, mouse moves,
 * and button and link clicks. CountedHandler wraps a handler class and counts its destruction in a
 * fixture field, so a test can see each handler released once. Show registers one popup type on
 * first use and reuses it, and TearDown unregisters it. Results reads the reports the handlers
 * sent and checks that each carries the codes 12 and 99.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "common/popup_building.h"
#include "common/popup_handler_base.h"
#include "support/started_hub.h"

namespace {

using ::testing::ElementsAre;

// Counts its own destruction, so that a test sees a handler released exactly once.
template <class Base>
class CountedHandler final : public Base {
 public:
  template <class... Args>
  CountedHandler(int* destroyed, Args&&... args) : Base(std::forward<Args>(args)...), destroyed_(destroyed) {}
  ~CountedHandler() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

class PopupHandlerTest : public ::testing::Test {
 protected:
  // Shows a popup carrying `handler` on its only page.
  void Show(popup::EventHandler* handler) {
    // Handler code 99 is the popup code the reports must carry; the timeout of 5 is what
    // AdvanceBy(5000) below passes.
    static constexpr popup::Popup kPopup{.pages = {{.type = 0, .handler = 99u, .timeout = 5}},
                                         .route = popup::Route::kForce};
    if (type_ == 0) type_ = hub_.popups().RegisterPopupType();
    const popup::PopupType types[] = {type_};
    const popup::Shown shown =
        popup::BuildAndShow({hub_.internal(), types}, kPopup, {}, [&](const popup::Page&) { return handler; });
    EXPECT_EQ(shown.outcome, popup::Outcome::kShown);
    agent_.RunUntilIdle();
  }
  std::vector<std::u16string> Results() {
    std::vector<std::u16string> results;
    for (const auto& report : agent_.popup_results().Reports()) {
      EXPECT_EQ(report.notifier_code, 12u);
      EXPECT_EQ(report.popup_code, 99u);
      results.push_back(report.result);
    }
    return results;
  }
  void TearDown() override {
    if (type_ != 0) hub_.popups().UnregisterPopupType(type_);
  }

  agent::Agent agent_{agent::Mode::kManual};
  test::StartedHub hub_{agent_};
  popup::PopupType type_ = 0;
  int destroyed_ = 0;
};

TEST_F(PopupHandlerTest, CloseAndExpiryBecomeResultsWithTheHandlersCodes) {
  Show(new CountedHandler<PopupHandlerBase>(&destroyed_, &hub_.internal(), 12u, 99u));
  EXPECT_EQ(agent_.popups().ClickClose(agent::kLastShown), 0);
  Show(new CountedHandler<PopupHandlerBase>(&destroyed_, &hub_.internal(), 12u, 99u));
  // 5000 ms on the manual clock passes the page's timeout, so the second popup expires.
  agent_.AdvanceBy(5000);
  agent_.RunUntilIdle();
  EXPECT_THAT(Results(), ElementsAre(u"closed", u"expired"));
  EXPECT_EQ(destroyed_, 2) << "each handler released exactly once, when its popup went";
}

TEST_F(PopupHandlerTest, TheBaseAnswersForButtonsAndTheLinkWithoutReporting) {
  Show(new CountedHandler<PopupHandlerBase>(&destroyed_, &hub_.internal(), 12u, 99u));
  EXPECT_EQ(agent_.popups().MouseEnter(agent::kLastShown), 1);
  EXPECT_EQ(agent_.popups().MouseLeave(agent::kLastShown), 1);
  EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, 2), 1);
  Show(new CountedHandler<PopupHandlerBase>(&destroyed_, &hub_.internal(), 12u, 99u));
  EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 0);
  agent_.RunUntilIdle();
  EXPECT_TRUE(Results().empty());
  EXPECT_EQ(destroyed_, 2);
}

TEST_F(PopupHandlerTest, TheOpenersLinkOpensTheConsoleOnTheEventAndReportsInteracted) {
  // The opener takes an extra event number, here 0, which the launched console receives as
  // selectevent:0.
  Show(new CountedHandler<NotificationOpenerPopupHandler>(&destroyed_, &hub_.internal(), 12u, 99u, uint64_t{0}));
  EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 0);
  agent_.RunUntilIdle();
  const auto records = agent_.host_environment().WaitForLaunches(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "halvorn");
  EXPECT_THAT(records[0].argv, ElementsAre("source:popup", "selectevent:0"));
  EXPECT_THAT(Results(), ElementsAre(u"interacted"));
  EXPECT_EQ(destroyed_, 1);
}

}  // namespace
