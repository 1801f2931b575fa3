// Attempts the protected-files feature blocked and outcomes of the ransomware remediation become
// popups; the protected-files popup opens the console on the application, the ransomware popups on
// their event.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "agent/components/ferrix_fake.h"
#include "agent/components/ransomware_recover_fake.h"
#include "common/wformat.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The log checks in the protected-files tests look for lines under this function name.
constexpr const char* kProcessAppBlocked = "FerrixNotifier::ProcessAppBlocked";
constexpr const char16_t* kEditor = u"C:\\Apps\\Editor.exe";
// FNV-1 over the UTF-16LE bytes of the paths, worked out by hand from the algorithm.
constexpr const char* kEditorId = "984356649";            // "C:\\Apps\\Editor.exe"
// This differs from kEditorId, so the id is taken from the path as given, with no case folding.
constexpr const char* kLowerCaseEditorId = "2996565161";  // "C:\\apps\\editor.exe"

class ProtectedFilesTest : public test::ProductTest {
 protected:
  // Only an attempt with first set shows a popup. A repeat only logs "ignore", as
  // ARepeatedAttemptOnlyTracesIgnore shows. The accessed file is the same in every call.
  void Blocked(std::optional<std::u16string> application, bool first = true) {
    fake<agent::FerrixFake>().RaiseBlockedAttempt(
        {.application = std::move(application), .accessed = u"C:\\Users\\u\\Documents\\taxes.xlsx", .first = first});
    agent_.RunUntilIdle();
  }
  // A present description is what the notifier reads as the application's description; an absent
  // one stands for version information without a description.
  void Describe(const std::u16string& path, std::optional<std::u16string> description) {
    agent_.host_environment().file_versions().SetDescription(path, description);
  }
  // This is the popup text the notifier is expected to build: string 300 formatted with the
  // application's name.
  std::u16string Named(const std::u16string& name) { return common::FormatWideArgs(Text(300), name); }

  // Clicks `button` of the last popup; answers the console's arguments, none when nothing started.
  std::vector<std::string> ClickAndReadLaunch(uint32_t button) {
    // Launches made before the click are counted first, so a click that starts nothing is told
    // apart from earlier launches and yields an empty vector.
    const size_t before = agent_.host_environment().WaitForLaunches(0).size();
    EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, button), 0);
    agent_.RunUntilIdle();
    const auto launches = agent_.host_environment().WaitForLaunches(before + 1);
    return launches.size() > before ? launches.back().argv : std::vector<std::string>{};
  }
};

TEST_F(ProtectedFilesTest, AFirstAttemptShowsTheApplicationsDescriptionAndTwoButtons) {
  test::LogCapture log;
  Describe(kEditor, u"  Text Editor");
  Blocked(kEditor);
  ASSERT_EQ(agent_.popups().ShownCount(), 1u);
  const agent::PopupPageView page = Shown().pages.at(0);
  EXPECT_EQ(page.title, Text(301));
  // The two leading blanks of "  Text Editor" are trimmed before the name goes into string 300.
  EXPECT_EQ(page.text, Named(u"Text Editor")) << "leading blanks are dropped";
  EXPECT_EQ(page.icon, u"qvui_icon_critical");
  ASSERT_EQ(page.buttons.size(), 2u);
  // Button 1 carries caption 303 and is not the default; button 2 carries caption 302 and is the
  // default.
  EXPECT_EQ(page.buttons[0].number, 1u);
  EXPECT_EQ(page.buttons[0].caption, Text(303));
  EXPECT_FALSE(page.buttons[0].is_default);
  EXPECT_EQ(page.buttons[1].number, 2u);
  EXPECT_EQ(page.buttons[1].caption, Text(302));
  EXPECT_TRUE(page.buttons[1].is_default);
  EXPECT_TRUE(page.has_handler);
  // This popup has no timeout, unlike the 7-second mail popup and the 30-second ransomware popups.
  EXPECT_FALSE(page.timeout_s.has_value());
  EXPECT_TRUE(
      log.Has(kProcessAppBlocked, "app=C:\\Apps\\Editor.exe accessed=C:\\Users\\u\\Documents\\taxes.xlsx first=1"));
}

TEST_F(ProtectedFilesTest, ARepeatedAttemptOnlyTracesIgnore) {
  test::LogCapture log;
  // A repeat attempt traces its arguments with first=0 and then "ignore", and shows nothing.
  Blocked(kEditor, /*first=*/false);
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  EXPECT_TRUE(
      log.Has(kProcessAppBlocked, "app=C:\\Apps\\Editor.exe accessed=C:\\Users\\u\\Documents\\taxes.xlsx first=0"));
  EXPECT_TRUE(log.Has(kProcessAppBlocked, "ignore"));
}

TEST_F(ProtectedFilesTest, WithoutAUsableDescriptionTheFileNameNamesTheApplication) {
  struct Case {
    const char16_t* path;
    // The outer optional decides whether Describe is called at all; the inner one is the
    // description handed to it.
    std::optional<std::optional<std::u16string>> description;  // none: no version information at all
    const char16_t* name;
  };
  const Case cases[] = {
      {u"C:\\Apps\\one.exe", std::nullopt, u"one.exe"},
      {u"C:\\Apps\\two.exe", std::optional<std::u16string>(), u"two.exe"},  // information without a description
      {u"C:\\Apps\\three.exe", u"", u"three.exe"},
      {u"C:\\Apps\\four.exe", u" \t ", u"four.exe"},
      {u"five.exe", std::nullopt, u"five.exe"},
  };
  for (const Case& c : cases) {
    if (c.description) Describe(c.path, *c.description);
    Blocked(c.path);
  }
  // Each case adds one popup, and Shown(i) reads them in the order they were raised.
  ASSERT_EQ(agent_.popups().ShownCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Shown(i).pages.at(0).text, Named(cases[i].name)) << agent::ToUtf8(cases[i].path);
  }
}

TEST_F(ProtectedFilesTest, TheSecondButtonOpensTheConsoleOnTheExactPathsId) {
  Blocked(kEditor);
  // Button 2 starts the console with fixed arguments plus "tparam" and the path's id. The
  // lowercase path gives a different id, and both clicks report notifier 6, popup 51,
  // "interacted".
  EXPECT_THAT(ClickAndReadLaunch(2),
              ElementsAre("source:popup", "sett24", "task801", "executetaskonly", std::string("tparam") + kEditorId));
  Blocked(u"C:\\apps\\editor.exe");
  EXPECT_THAT(ClickAndReadLaunch(2), ElementsAre("source:popup", "sett24", "task801", "executetaskonly",
                                                 std::string("tparam") + kLowerCaseEditorId));
  const auto reports = agent_.popup_results().Reports();
  ASSERT_EQ(reports.size(), 2u);
  for (const auto& report : reports) {
    EXPECT_EQ(report.notifier_code, 6u);
    EXPECT_EQ(report.popup_code, 51u);
    EXPECT_EQ(report.result, u"interacted");
  }
}

TEST_F(ProtectedFilesTest, OtherButtonsStartNothingAndReportTheirResult) {
  struct Case {
    uint32_t button;
    const char16_t* result;
  };
  // Button 1 reports "interacted" but starts nothing. Button 0 and button 3, which the popup does
  // not have, both report "closed".
  for (const Case& c : {Case{1, u"interacted"}, Case{0, u"closed"}, Case{3, u"closed"}}) {
    Blocked(kEditor);
    EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, c.button), 0);
    agent_.RunUntilIdle();
    const auto reports = agent_.popup_results().Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().result, c.result) << "button " << c.button;
    EXPECT_EQ(reports.back().notifier_code, 6u);
    EXPECT_EQ(reports.back().popup_code, 51u);
  }
  EXPECT_THAT(agent_.host_environment().Launches(), IsEmpty());
}

TEST_F(ProtectedFilesTest, ThePopupIsShownEvenWhileTheUserIsBusy) {
  // Full-screen mode is set and left to settle first; the popup is shown regardless.
  agent_.product_state().SetFullScreen(true);
  agent_.RunUntilIdle();
  Blocked(kEditor);
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

TEST_F(ProtectedFilesTest, AnInterfaceGoneAtStopStillHasItsObserverRemoved) {
  test::LogCapture log;
  // The interface is missing when Stop runs, and UnInit logs that, yet the observer is still
  // removed, so a later attempt shows nothing.
  fake<agent::FerrixFake>().SetInterfaceMissing(true);
  product_->Stop();
  product_->UnInit();
  EXPECT_TRUE(log.Has("FerrixNotifier::UnInit", "GetInterface ferrix::iapplications nullptr"));
  EXPECT_EQ(fake<agent::FerrixFake>().observer_count(), 0u) << "no event can reach the destroyed observer";
  Blocked(kEditor);
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
}

class RansomwareRecoveryTest : public test::ProductTest {
 protected:
  // RaiseRestored and RaiseKeyRestored go through this fake, and Restored runs the agent until
  // idle so the outcome is handled before the checks.
  agent::RansomwareRecoverFake& recovery() { return fake<agent::RansomwareRecoverFake>(); }
  void Restored(agent::RestoredPack pack) {
    recovery().RaiseRestored(pack);
    agent_.RunUntilIdle();
  }
};

struct OutcomeCase {
  const char* name;
  std::optional<std::u16string> packid;
  uint32_t pack_status;
  uint32_t recover_type;
  // When no title is set, no popup is shown and no popup handle is made; when no message is set,
  // the page text is empty.
  std::optional<uint32_t> title;    // none: nothing is shown
  std::optional<uint32_t> message;  // none: an empty message
  const char16_t* icon;
};

class RansomwareOutcomeTest : public RansomwareRecoveryTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RansomwareOutcomeTest, TheStatusAndRecoveryTypeChooseTheTexts) {
  const OutcomeCase& c = GetParam();
  Restored({.packid = c.packid, .pack_status = c.pack_status, .recover_type = c.recover_type, .event_id = 77});
  if (!c.title) {
    EXPECT_EQ(agent_.popups().ShownCount(), 0u);
    // Popups() is empty as well as the shown count being zero, so no handle is made for an outcome
    // with nothing to show.
    EXPECT_THAT(agent_.popups().Popups(), IsEmpty()) << "no handle is made for nothing to show";
    return;
  }
  ASSERT_EQ(agent_.popups().ShownCount(), 1u);
  const agent::PopupPageView page = Shown().pages.at(0);
  EXPECT_EQ(page.title, Text(*c.title));
  EXPECT_EQ(page.text, c.message ? Text(*c.message) : u"");
  EXPECT_EQ(page.icon, c.icon);
  // Every shown outcome carries link caption 357, a 30-second timeout and a handler.
  EXPECT_EQ(page.link_caption, Text(357));
  EXPECT_EQ(page.timeout_s, 30u);
  EXPECT_TRUE(page.has_handler);
}

constexpr const char16_t* kInformative = u"qvui_icon_informative";
constexpr const char16_t* kWarn = u"qvui_icon_warn";

INSTANTIATE_TEST_SUITE_P(
    EachOutcome, RansomwareOutcomeTest,
    ::testing::Values(
        OutcomeCase{"NullPackRestored", std::nullopt, 1, 1, 350, 352, kInformative},
        OutcomeCase{"EmptyPackRestored", u"", 1, 0, 350, 352, kInformative},
        OutcomeCase{"NullPackNotRestored", std::nullopt, 4, 0, 351, 352, kInformative},
        OutcomeCase{"EmptyPackOtherStatus", u"", 3, 1, 351, 352, kInformative},
        OutcomeCase{"NothingKeptRestoredShowsNothing", u"pack-1", 1, 0, std::nullopt, std::nullopt, nullptr},
        OutcomeCase{"NothingKeptPartlyShowsNothing", u"pack-1", 2, 0, std::nullopt, std::nullopt, nullptr},
        OutcomeCase{"NothingKeptNotRestored", u"pack-1", 4, 0, 351, 356, kWarn},
        OutcomeCase{"Restored", u"pack-1", 1, 1, 350, 353, kInformative},
        OutcomeCase{"PartlyRestored", u"pack-1", 2, 1, 351, 354, kWarn},
        OutcomeCase{"NotRestored", u"pack-1", 4, 2, 351, 355, kWarn},
        OutcomeCase{"OtherStatusHasAnEmptyMessage", u"pack-1", 3, 1, 351, std::nullopt, kInformative}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RansomwareRecoveryTest, TheAlertIsTracedAndItsLinkOpensTheEvent) {
  test::LogCapture log;
  // Status 2 with type 1 selects title 351, message 354 and the warning icon; the Show trace
  // records exactly these, and the link opens event 4242.
  Restored({.packid = u"pack-9", .pack_status = 2, .recover_type = 1, .event_id = 4242});
  EXPECT_TRUE(log.Has("RansomwareRecoverNotifier::ProcessRestoredAlert",
                      "packid=pack-9 pack_status=2 recover_type=1 eventid=4242"));
  EXPECT_TRUE(log.Has("RansomwareRecoverPopups::Show", "title=[" + agent::ToUtf8(Text(351)) + "] msg=" +
                                                           agent::ToUtf8(Text(354)) + "] icon=qvui_icon_warn]"));
  ExpectLinkOpensEvent(4242, 6, 51);
}

TEST_F(RansomwareRecoveryTest, ANullPackIdIsTracedEmpty) {
  test::LogCapture log;
  // A null packid leaves nothing after "packid=" in the trace.
  Restored({.packid = std::nullopt, .pack_status = 1, .recover_type = 0, .event_id = 5});
  EXPECT_TRUE(
      log.Has("RansomwareRecoverNotifier::ProcessRestoredAlert", "packid= pack_status=1 recover_type=0 eventid=5"));
}

TEST_F(RansomwareRecoveryTest, AlertsAreShownWhileBusyAndARestoredKeyWaits) {
  agent_.product_state().SetFullScreen(true);
  agent_.RunUntilIdle();
  // The key-restored popup is raised first but held while full screen is on. The alert (text 353)
  // shows at once, and the key popup (text 360) follows only once full screen is cleared.
  recovery().RaiseKeyRestored();
  Restored({.packid = u"pack-1", .pack_status = 1, .recover_type = 1, .event_id = 1});
  ASSERT_EQ(agent_.popups().ShownCount(), 1u);
  EXPECT_EQ(Shown().pages.at(0).text, Text(353));
  agent_.product_state().SetFullScreen(false);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 2u);
  EXPECT_EQ(Shown().pages.at(0).text, Text(360)) << "shown once the user is free";
}

TEST_F(RansomwareRecoveryTest, ARestoredKeyShowsAnInformativePopupWithoutAnAction) {
  // This popup has title 350, text 360 and the informative icon, with no handler and no link
  // caption. Clicking its link or a button launches nothing and reports nothing.
  recovery().RaiseKeyRestored();
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 1u);
  const agent::PopupPageView page = Shown().pages.at(0);
  EXPECT_EQ(page.title, Text(350));
  EXPECT_EQ(page.text, Text(360));
  EXPECT_EQ(page.icon, kInformative);
  EXPECT_EQ(page.timeout_s, 30u);
  EXPECT_FALSE(page.has_handler);
  EXPECT_TRUE(page.link_caption.empty());
  agent_.popups().ClickLink(agent::kLastShown);
  agent_.popups().ClickButton(agent::kLastShown, 1);
  agent_.RunUntilIdle();
  EXPECT_THAT(agent_.host_environment().Launches(), IsEmpty());
  EXPECT_THAT(agent_.popup_results().Reports(), IsEmpty());
}

TEST_F(RansomwareRecoveryTest, InterfacesGoneAtStopStillHaveTheirObserversRemoved) {
  test::LogCapture log;
  // Both interfaces are missing at Stop. UnInit logs each one as nullptr, yet both observer counts
  // drop to zero.
  recovery().SetInterfaceMissing(rwr::ialerts::iid, true);
  recovery().SetInterfaceMissing(rwr::isecure_efs_events::iid, true);
  product_->Stop();
  product_->UnInit();
  EXPECT_TRUE(log.Has("RansomwareRecoverNotifier::UnInit", "GetInterface rwr::isecure_efs_events nullptr"));
  EXPECT_TRUE(log.Has("RansomwareRecoverNotifier::UnInit", "GetInterface RansomwareRecover::ialerts nullptr"));
  EXPECT_EQ(recovery().alerts_observer_count(), 0u);
  EXPECT_EQ(recovery().key_observer_count(), 0u);
}

}  // namespace
