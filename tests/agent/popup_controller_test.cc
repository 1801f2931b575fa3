// The agent's popup controller: references, handler ownership, user actions, expiry, groups and
// dialogs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "agent/agent.h"
#include "popup_fakes.h"
#include "text_matchers.h"

namespace agent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

class PopupControllerTest : public ::testing::Test {
 protected:
  // The same controller the test reaches through agent_.popups(); the test uses this name for
  // product-side calls and agent_.popups() for the user's side.
  popup::PopupController& controller() { return agent_.popups(); }

  // A popup of a fresh type with a recording handler on its own page, the way notifiers build them.
  popup::Handle* MakeToast(uint32_t timeout_s = 0, int answer = 0) {
    // Each call registers a fresh type and keeps it in type_, so type_ always holds the newest
    // toast's type.
    type_ = controller().RegisterPopupType();
    popup::Handle* handle = controller().MakeUnique(type_);
    popup::PageBuilder& page = handle->Page(type_);
    // The handler is allocated here and deletes itself in Release, which lets tests count releases
    // in the log.
    page.SetEventHandler(new RecordingHandler(log_, answer)).SetTitle(u"Threat blocked").SetText(u"We removed it");
    page.SetIcon(popup::kIconCritical).AddButton(1, u"Open", 1).AddButton(2, u"Later", 0).SetLinkCaption(u"Details");
    // SetTimeout is called only for a positive time-out, so it appears among the recorded page
    // calls only then.
    if (timeout_s > 0) page.SetTimeout(timeout_s);
    return handle;
  }
  popup::Handle* ShowToast(uint32_t timeout_s = 0, int answer = 0) {
    popup::Handle* handle = MakeToast(timeout_s, answer);
    // Show makes the popup visible at once but delivers OnShow only in a drain, so the drain that
    // follows is needed before the handler has seen it.
    controller().Show(handle, popup::kShowDefault);
    agent_.RunUntilIdle();
    return handle;
  }

  // Declared before the agent, so handlers released while the agent ends can still log into it.
  CallLog log_;
  Agent agent_{Mode::kManual};
  popup::PopupType type_ = 0;
};

TEST_F(PopupControllerTest, ShowPutsThePopupOnScreenAndRecordsEveryPageCall) {
  popup::Handle* handle = MakeToast(30);
  EXPECT_EQ(handle->State(), kHandleStateCreated);
  controller().Show(handle, popup::kShowDefault);
  EXPECT_EQ(handle->State(), popup::kHandleStateVisible);
  EXPECT_THAT(log_.calls(), IsEmpty()) << "OnShow waits for the drain, never inside Show";
  agent_.RunUntilIdle();
  EXPECT_THAT(log_.calls(), ElementsAre("OnShow"));

  const auto view = agent_.popups().Shown(kLastShown);
  ASSERT_TRUE(view);
  ASSERT_NE(view->OwnPage(), nullptr);
  // The page records every builder call in order, including the event handler, whose text is just
  // "handler".
  EXPECT_THAT(view->OwnPage()->calls,
              ElementsAre(u"SetEventHandler(handler)", u"SetTitle(\"Threat blocked\")", u"SetText(\"We removed it\")",
                          u"SetIcon(\"qvui_icon_critical\")", u"AddButton(1, \"Open\", 1)",
                          u"AddButton(2, \"Later\", 0)", u"SetLinkCaption(\"Details\")", u"SetTimeout(30)"));
  const auto shown = agent_.timeline().Entries(TimelineKind::kPopupShown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_THAT(shown[0].text, HasText(u"\"Threat blocked\""));
  // Button 1 was added with a last argument of 1 and "Later" with 0, and the shown text marks
  // button 1 as default.
  EXPECT_THAT(shown[0].text, HasText(u"button 1 \"Open\" (default)"));
  EXPECT_THAT(shown[0].text, HasText(u"[qvui_icon_critical]"));
  EXPECT_THAT(shown[0].text, HasText(u"time-out 30 s"));
  controller().Close(handle);
  controller().Release(handle);
}

// `act` performs one user action and returns the handler's answer, or nullopt when the popup is
// off screen; `handler_call` and `reason` are what the log and the closed popup must then show.
struct UserActionCase {
  const char* name;
  std::function<std::optional<int>(PopupController&)> act;
  const char* handler_call;
  const char16_t* reason;
};

class UserActionTest : public PopupControllerTest, public ::testing::WithParamInterface<UserActionCase> {};

TEST_P(UserActionTest, CallsTheHandlerThenTakesThePopupOffScreen) {
  // Answer 7 is returned by every handler callback, so the action's result shows the value came
  // from the handler.
  popup::Handle* handle = ShowToast(30, /*answer=*/7);
  EXPECT_THAT(GetParam().act(agent_.popups()), Optional(7));
  EXPECT_EQ(handle->State(), popup::kHandleStateClosed);
  EXPECT_EQ(agent_.popups().Shown(0)->closed_reason, GetParam().reason);
  agent_.RunUntilIdle();
  // The action calls the handler at once, but OnEndNotification arrives only in the drain, after
  // the handler's own call.
  EXPECT_THAT(log_.calls(), ElementsAre("OnShow", GetParam().handler_call, "OnEndNotification"));
  EXPECT_EQ(GetParam().act(agent_.popups()), std::nullopt) << "a popup off screen cannot be acted on";

  controller().Release(handle);
  agent_.RunUntilIdle();
  EXPECT_EQ(log_.Count("Release"), 1);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

// Only one popup is shown per case, so PopupNumber{1} and kLastShown both refer to it.
INSTANTIATE_TEST_SUITE_P(
    Actions, UserActionTest,
    ::testing::Values(UserActionCase{"Button", [](PopupController& c) { return c.ClickButton(PopupNumber{1}, 2); },
                                     "OnButtonClicked(2)", u"button 2 clicked"},
                      UserActionCase{"Link", [](PopupController& c) { return c.ClickLink(kLastShown); },
                                     "OnLinkClicked", u"link clicked"},
                      UserActionCase{"Close", [](PopupController& c) { return c.ClickClose(PopupNumber{1}); },
                                     "OnCloseClicked", u"close clicked"},
                      UserActionCase{"Expire", [](PopupController& c) { return c.Expire(PopupNumber{1}); }, "OnExpired",
                                     u"expired"}),
    [](const auto& info) { return info.param.name; });

TEST_F(PopupControllerTest, HandlersGoWhenTheLastReferenceGoesAndNotWhileOnScreen) {
  popup::Handle* handle = ShowToast();
  // AddRef plus two Releases balance the reference from MakeUnique and the extra one, leaving the
  // product with none.
  controller().AddRef(handle);
  controller().Release(handle);
  controller().Release(handle);
  agent_.RunUntilIdle();
  EXPECT_EQ(log_.Count("Release"), 0) << "the controller holds its own reference while the popup is on screen";
  // `references` counts product references only; the controller's own reference is not included.
  EXPECT_EQ(agent_.popups().Shown(0)->references, 0u);

  agent_.popups().ClickClose(PopupNumber{1});
  agent_.RunUntilIdle();
  EXPECT_EQ(log_.Count("Release"), 1);
  // A Release beyond the references held is not counted again but recorded as a fault naming the
  // popup.
  controller().Release(handle);
  EXPECT_THAT(agent_.Shutdown().faults,
              ElementsAre(HasText(u"Release of popup #1 \"Threat blocked\", which holds no reference")));
}

TEST_F(PopupControllerTest, AHandlerOnSeveralPagesIsReleasedOnceAndAReplacedOneAtOnce) {
  const popup::PopupType compact = controller().RegisterPopupType();
  const popup::PopupType details = controller().RegisterPopupType();
  popup::Handle* handle = controller().MakeUnique(compact);
  auto* shared = new RecordingHandler(log_);
  handle->Page(compact).SetEventHandler(new RecordingHandler(log_));
  EXPECT_EQ(log_.Count("Release"), 0);
  // Replacing the page's handler releases the replaced one immediately, before the handle ends.
  handle->Page(compact).SetEventHandler(shared);
  EXPECT_EQ(log_.Count("Release"), 1) << "the replaced handler goes when it is replaced";
  handle->Page(details).SetEventHandler(shared).SetTypePair(compact, details);
  controller().Release(handle);
  agent_.RunUntilIdle();
  // The shared handler is set on two pages but released only once: one for the replaced handler
  // plus one here.
  EXPECT_EQ(log_.Count("Release"), 2);
}

TEST_F(PopupControllerTest, ExpiresAfterItsTimeOutUnlessTheMouseIsOverIt) {
  popup::Handle* handle = ShowToast(5);
  // A 5 s time-out is 5000 ms of virtual time: at 4999 ms the popup is still visible, at 5000 it
  // expires.
  agent_.AdvanceBy(4'999);
  EXPECT_EQ(handle->State(), popup::kHandleStateVisible);
  agent_.AdvanceBy(1);
  EXPECT_EQ(handle->State(), popup::kHandleStateClosed);
  EXPECT_EQ(log_.Count("OnExpired"), 1);

  popup::Handle* hovered = ShowToast(5);
  agent_.AdvanceBy(2'000);
  // The second toast shown is popup #2.
  EXPECT_TRUE(agent_.popups().MouseEnter(PopupNumber{2}));
  agent_.AdvanceBy(60'000);
  EXPECT_EQ(hovered->State(), popup::kHandleStateVisible);
  EXPECT_TRUE(agent_.popups().MouseLeave(PopupNumber{2}));
  // After the mouse leaves, the full 5 s run again, not the 3 s that were left when the mouse
  // entered.
  agent_.AdvanceBy(4'999);
  EXPECT_EQ(hovered->State(), popup::kHandleStateVisible) << "the time-out starts again when the mouse leaves";
  agent_.AdvanceBy(1);
  EXPECT_EQ(hovered->State(), popup::kHandleStateClosed);
  EXPECT_EQ(log_.Count("OnExpired"), 2);
  controller().Release(handle);
  controller().Release(hovered);
}

TEST_F(PopupControllerTest, NoCallbackRunsBetweenBeforeCloseAndAfterClose) {
  popup::Handle* handle = ShowToast();
  controller().BeforeClose(handle);
  // Between BeforeClose and AfterClose the user cannot act on the popup.
  EXPECT_EQ(agent_.popups().ClickLink(PopupNumber{1}), std::nullopt);
  controller().Close(handle);
  agent_.RunUntilIdle();
  // Even after a drain, OnEndNotification is held back until AfterClose.
  EXPECT_EQ(log_.Count("OnEndNotification"), 0);
  controller().AfterClose(handle);
  agent_.RunUntilIdle();
  EXPECT_EQ(log_.Count("OnEndNotification"), 1);
  EXPECT_EQ(log_.Count("OnLinkClicked"), 0);
  controller().Release(handle);
}

TEST_F(PopupControllerTest, DestroyingAGroupClosesItsMembersOnScreen) {
  popup::HandleGroup* group = controller().CreateHandleGroup();
  popup::Handle* shown = ShowToast();
  // Made but never shown, so it is not on screen when the group is destroyed.
  popup::Handle* waiting = MakeToast();
  group->Add(shown);
  group->Add(waiting);
  controller().DestroyHandleGroup(group);
  agent_.RunUntilIdle();
  EXPECT_EQ(shown->State(), popup::kHandleStateClosed);
  EXPECT_EQ(waiting->State(), kHandleStateCreated) << "only members on screen are closed";
  // Only the shown member got OnEndNotification.
  EXPECT_EQ(log_.Count("OnEndNotification"), 1);
  controller().Release(shown);
  controller().Release(waiting);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_F(PopupControllerTest, LeaksNameTheReferencesAndGroupsLeftBehind) {
  controller().CreateHandleGroup();
  popup::Handle* handle = ShowToast();
  controller().AddRef(handle);
  // The two references counted are the one from MakeUnique and the extra AddRef.
  EXPECT_THAT(agent_.Shutdown().leaks, ::testing::UnorderedElementsAre(
                                           HasText(u"popup #1 \"Threat blocked\" (type 1): 2 references not released"),
                                           HasText(u"handle group #1 was never destroyed")));
  // Given back late, the handler still goes exactly once.
  controller().Release(handle);
  controller().Release(handle);
  // Two late releases still produce one handler release.
  EXPECT_EQ(log_.Count("Release"), 1);
}

TEST_F(PopupControllerTest, MakeUniqueCanBeRefused) {
  agent_.popups().RefuseMakeUnique(true);
  EXPECT_EQ(controller().MakeUnique(controller().RegisterPopupType()), nullptr);
}

TEST_F(PopupControllerTest, DialogRunsOnItsOwnThreadAndExpiresAfterItsDisplayTime) {
  const popup::PopupType type = controller().RegisterPopupType();
  popup::Handle* handle = controller().MakeDialogUnique(type, new FakeDialog(log_));
  // 30 s of display time, after which the dialog gets OnExpired, as the 29 999 / 1 ms advances
  // below check.
  handle->SetDisplayTime(30);
  controller().Show(handle, popup::kShowDefault);
  ASSERT_TRUE(log_.WaitFor("DoModal"));
  // DoModal is the first call logged, so threads()[0] is the thread DoModal runs on, not the test
  // thread.
  EXPECT_NE(log_.threads()[0], std::this_thread::get_id());

  agent_.AdvanceBy(29'999);
  EXPECT_EQ(log_.Count("OnExpired"), 0);
  agent_.AdvanceBy(1);
  // The dialog reacts on its own thread, so the test waits for it before counting OnExpired.
  ASSERT_TRUE(agent_.popups().WaitForDialog(PopupNumber{1}));
  EXPECT_EQ(log_.Count("OnExpired"), 1);
  agent_.RunUntilIdle();
  EXPECT_EQ(handle->State(), popup::kHandleStateClosed);
  // The dialog has expired and closed, but it is only released once the product gives back its
  // reference.
  EXPECT_EQ(log_.Count("Release"), 0) << "the product still holds its reference";
  controller().Release(handle);
  agent_.RunUntilIdle();
  EXPECT_EQ(log_.Count("Release"), 1);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_F(PopupControllerTest, TheTestCanCloseARunningDialog) {
  popup::Handle* handle = controller().MakeDialogUnique(controller().RegisterPopupType(), new FakeDialog(log_));
  controller().Show(handle, popup::kShowDefault);
  // The product gives up its reference before DoModal has even started, yet the dialog must live
  // until DoModal returns.
  controller().Release(handle);
  ASSERT_TRUE(log_.WaitFor("DoModal"));
  ASSERT_TRUE(agent_.popups().CloseDialog(PopupNumber{1}));
  agent_.RunUntilIdle();
  // Release comes last, after DoModal has returned.
  EXPECT_THAT(log_.calls(), ElementsAre("DoModal", "Close", "DoModal returns", "Release"));
}

TEST(PopupControllerRealTimeTest, CallbacksRunOnTheControllersThread) {
  CallLog log;
  Agent agent(Mode::kRealTime);
  popup::PopupController& controller = agent.popups();
  const popup::PopupType type = controller.RegisterPopupType();
  popup::Handle* handle = controller.MakeUnique(type);
  handle->Page(type).SetEventHandler(new RecordingHandler(log, 3));
  controller.Show(handle, popup::kShowDefault);
  // Real time: OnShow arrives on another thread, so the test waits for it rather than draining.
  ASSERT_TRUE(log.WaitFor("OnShow"));
  // The link click returns the handler's answer 3 synchronously even in real time.
  EXPECT_THAT(agent.popups().ClickLink(PopupNumber{1}), Optional(3));
  controller.Release(handle);
  ASSERT_TRUE(log.WaitFor("Release"));
  EXPECT_THAT(log.calls(), ElementsAre("OnShow", "OnLinkClicked", "OnEndNotification", "Release"));
  // Every logged callback ran on some thread other than the test's.
  for (const std::thread::id thread : log.threads()) EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_THAT(agent.Shutdown().leaks, IsEmpty());
}

TEST_F(PopupControllerTest, PopupsThatAreOverAreForgottenBeyondTheHistoryLimit) {
  // Keeps at most two popups that are over; a popup still on screen never counts toward the limit.
  agent_.popups().SetHistoryLimit(2);
  for (int i = 0; i < 5; ++i) {
    popup::Handle* handle = ShowToast();
    agent_.popups().ClickClose(kLastShown);
    agent_.RunUntilIdle();
    controller().Release(handle);
  }
  popup::Handle* on_screen = ShowToast();
  // The count includes forgotten popups: six were shown in all.
  EXPECT_EQ(agent_.popups().ShownCount(), 6u);
  // Popups #1 to #5 are over; with a limit of two only #4 and #5 are kept.
  EXPECT_FALSE(agent_.popups().Find(PopupNumber{3})) << "over and beyond the limit";
  EXPECT_TRUE(agent_.popups().Find(PopupNumber{4}));
  EXPECT_TRUE(agent_.popups().Find(PopupNumber{6})) << "a popup on screen is never forgotten";
  // Two remembered popups plus the one on screen.
  EXPECT_EQ(agent_.popups().Popups().size(), 3u);
  controller().Release(on_screen);
  EXPECT_TRUE(agent_.Shutdown().clean());
}

}  // namespace
}  // namespace agent
