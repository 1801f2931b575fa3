// Disinfection in progress: one popup, kept for a minimum display time, held while the mouse is over it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/fyr_adapter_fake.h"
#include "agent/components/vshield_peer_fake.h"
#include "components/fyr_adapter.h"
#include "components/vshield_peer.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

// Start and End raise the adapter's started and ended codes and run the agent, so each returns
// with the notifier's count and popup already updated.
class DisinfectNotifierTest : public test::ProductTest {
 protected:
  // A start through the behavioural detection adapter; the popup is on screen when this returns.
  void Start() {
    fake<agent::FyrAdapterFake>().RaiseDetection(kFyrDisinfectionStarted);
    agent_.RunUntilIdle();
  }
  void End() {
    fake<agent::FyrAdapterFake>().RaiseDetection(kFyrDisinfectionEnded);
    agent_.RunUntilIdle();
  }
  // Reads whether the popup Shown() returns is still displayed.
  bool OnScreen() { return Shown().on_screen; }
};

// The 3-second minimum counts from the show and not from the end: show at 0 ms, end at 1000, still
// shown at 2999, gone at 3000.
TEST_F(DisinfectNotifierTest, AnEndSoonAfterTheShowClosesThePopupThreeSecondsAfterTheShow) {
  Start();
  ASSERT_TRUE(OnScreen());
  EXPECT_EQ(Shown().pages[0].title, Text(170));
  agent_.AdvanceBy(1000);
  End();
  EXPECT_TRUE(OnScreen()) << "not closed at the end event";
  agent_.AdvanceBy(1999);
  EXPECT_TRUE(OnScreen());
  agent_.AdvanceBy(1);
  EXPECT_FALSE(OnScreen()) << "closed 3 s after the show";
}

// An end at 5000 ms is past the 3-second minimum, so the close is immediate and reported as
// "expired"; the two codes are compared exactly as given.
TEST_F(DisinfectNotifierTest, AnEndLongAfterTheShowClosesThePopupAtOnceAndReportsItExpired) {
  Start();
  agent_.AdvanceBy(5000);
  End();
  EXPECT_FALSE(OnScreen());
  const auto reports = agent_.popup_results().Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].notifier_code, 1u);
  EXPECT_EQ(reports[0].popup_code, 54u);
  EXPECT_EQ(reports[0].result, u"expired");
}

// Two starts give a count of 2 and one popup; the first end leaves 1, so the popup stays even 60 s
// later, and the second end brings the count to 0 and closes it.
TEST_F(DisinfectNotifierTest, StartStartEndKeepsOnePopupOnScreen) {
  Start();
  Start();
  agent_.AdvanceBy(5000);
  End();
  EXPECT_TRUE(OnScreen());
  EXPECT_EQ(agent_.popups().VisibleCount(), 1u) << "the second start replaced the first popup";
  agent_.AdvanceBy(60'000);
  EXPECT_TRUE(OnScreen()) << "one disinfection is still running";
  End();
  EXPECT_FALSE(OnScreen());
}

// While the mouse is over the popup, an end does not close it; leaving starts a fresh 3-second
// timer: shown at 2999 ms after the leave, gone at 3000.
TEST_F(DisinfectNotifierTest, TheMouseOverThePopupHoldsItAndLeavingClosesItThreeSecondsLater) {
  Start();
  agent_.popups().MouseEnter(agent::kLastShown);
  agent_.AdvanceBy(5000);
  End();
  EXPECT_TRUE(OnScreen()) << "held while hovered";
  agent_.AdvanceBy(10'000);
  EXPECT_TRUE(OnScreen());
  agent_.popups().MouseLeave(agent::kLastShown);
  agent_.AdvanceBy(2999);
  EXPECT_TRUE(OnScreen());
  agent_.AdvanceBy(1);
  EXPECT_FALSE(OnScreen());
}

// The leave starts a timer due 3000 ms later; the mouse returns at 1000 ms, so the timer fires
// 2000 ms into the following 10 s and finds the mouse inside; only the last leave's timer closes
// the popup.
TEST_F(DisinfectNotifierTest, EnteringAgainBeforeTheTimerFiresKeepsThePopup) {
  Start();
  agent_.popups().MouseEnter(agent::kLastShown);
  agent_.AdvanceBy(5000);
  End();
  agent_.popups().MouseLeave(agent::kLastShown);
  agent_.AdvanceBy(1000);
  agent_.popups().MouseEnter(agent::kLastShown);
  agent_.AdvanceBy(10'000);
  EXPECT_TRUE(OnScreen()) << "the timer fired, saw the mouse inside and did nothing";
  agent_.popups().MouseLeave(agent::kLastShown);
  agent_.AdvanceBy(3000);
  EXPECT_FALSE(OnScreen());
}

// An end with a count of 0 is logged and ignored; the following start and end then take the count
// from 0 to 1 and back to 0.
TEST_F(DisinfectNotifierTest, AnEndWithoutAStartOnlyLogs) {
  test::LogCapture log;
  End();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  EXPECT_TRUE(log.Has("DisinfectNotifier::OnEndDisinfection", "OnEndDisinfect received when items count is 0"));
  Start();
  agent_.AdvanceBy(5000);
  End();
  EXPECT_FALSE(OnScreen()) << "the stray end did not take the count below zero";
}

// The real-time start code uses a layout with its own title and text, a third details page, and
// compact and details links that point at the popup's own type and the third page's type.
TEST_F(DisinfectNotifierTest, PeerCodesStartBothLayoutsAndTwoAndThreeBothEnd) {
  fake<agent::VShieldPeerFake>().RaiseDisinfect(kVShieldRealTimeDisinfectStarted);
  agent_.RunUntilIdle();
  const agent::PopupView real_time = Shown();
  EXPECT_EQ(real_time.OwnPage()->title, Text(173));
  EXPECT_EQ(real_time.OwnPage()->text, Text(174));
  ASSERT_EQ(real_time.pages.size(), 3u) << "the start page, the shared details page and the real-time details";
  EXPECT_EQ(real_time.pages[2].text, Text(175));
  EXPECT_EQ(real_time.OwnPage()->compact, real_time.type);
  EXPECT_EQ(real_time.OwnPage()->details, real_time.pages[2].type);

  // The plain start code replaces the real-time popup's page and raises the count to 2.
  fake<agent::VShieldPeerFake>().RaiseDisinfect(kVShieldDisinfectStarted);
  agent_.RunUntilIdle();
  EXPECT_EQ(Shown().OwnPage()->title, Text(170));
  EXPECT_EQ(Shown().OwnPage()->text, Text(171));

  agent_.AdvanceBy(5000);
  // The ended code brings the count from 2 to 1, so the popup stays; the aborted code brings it to
  // 0 and closes the popup.
  fake<agent::VShieldPeerFake>().RaiseDisinfect(kVShieldDisinfectEnded);
  agent_.RunUntilIdle();
  EXPECT_TRUE(OnScreen());
  fake<agent::VShieldPeerFake>().RaiseDisinfect(kVShieldDisinfectAborted);
  agent_.RunUntilIdle();
  EXPECT_FALSE(OnScreen());
  fake<agent::VShieldPeerFake>().RaiseDisinfect(7);  // unknown codes do nothing
  fake<agent::FyrAdapterFake>().RaiseDetection(5);
  fake<agent::FyrAdapterFake>().RaiseDetection(0, /*null_event=*/true);
  agent_.RunUntilIdle();
  // Unknown codes from either source, and an adapter event with no data, add no popup: the count
  // stays at the two starts.
  EXPECT_EQ(agent_.popups().ShownCount(), 2u);
}

// A close by the user is reported once as "closed"; the later end still gives back the notifier's
// handle without adding a report.
TEST_F(DisinfectNotifierTest, ClosingThePopupReportsClosedAndTheNotifierStillClosesItsHandle) {
  Start();
  agent_.popups().ClickClose(agent::kLastShown);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popup_results().Reports().size(), 1u);
  EXPECT_EQ(agent_.popup_results().Reports()[0].result, u"closed");
  // Waited past the 3-second minimum, so the end would otherwise close the popup at once.
  agent_.AdvanceBy(5000);
  End();  // gives back the handle of the popup the user closed; no second report
  EXPECT_EQ(agent_.popup_results().Reports().size(), 1u);
}

TEST_F(DisinfectNotifierTest, WhileBusyTheStartPopupIsDiscardedButCounted) {
  // While the user is busy in full screen, the start's popup is dropped, but the start still adds
  // to the count.
  agent_.product_state().SetFullScreen(true);
  agent_.RunUntilIdle();
  Start();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  agent_.product_state().SetFullScreen(false);
  agent_.RunUntilIdle();
  Start();
  agent_.AdvanceBy(5000);
  End();
  // The count is 2 here, from the dropped start and the shown one, so one end is not enough to
  // close the popup.
  EXPECT_TRUE(OnScreen()) << "two starts were counted";
  End();
  EXPECT_FALSE(OnScreen());
}

}  // namespace

namespace {

// The controller may still call the popup's handler after the notifier stopped (the end notification
// of the popup the notifier closed on its way out); the handler must still be there and must not call
// the stopped notifier.
TEST_F(DisinfectNotifierTest, CallbacksThatArriveAfterTheNotifierStoppedAreHarmless) {
  // The popup is shown and hovered before the notifier stops, so stopping has to close a popup
  // that still has a live mouse state.
  Start();
  agent_.popups().MouseEnter(agent::kLastShown);
  // Stop comes before UnInit, the order the product's host follows.
  product_->Stop();
  product_->UnInit();
  agent_.RunUntilIdle();  // the end notification and the handler's release arrive now
  EXPECT_FALSE(OnScreen());
  // No check follows: the 10 s let any timer still pending fire after UnInit, and the test fails
  // only if that goes wrong.
  agent_.AdvanceBy(10'000);
}

}  // namespace
