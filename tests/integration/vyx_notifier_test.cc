// Behavioural detections become item, group and exploit popups whose link opens the console.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/fyr_statistics_fake.h"
#include "common/text_utils.h"
#include "platform/registry.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

// Fixture for the detection popups; agent_, fake<>, Shown() and Text() come from
// test::ProductTest, and the two helpers below read what a link click launched and what results
// were reported.
class VyxNotifierTest : public test::ProductTest {
 protected:
  // Clicks the link of the last popup and answers the console's command line.
  std::vector<std::string> ClickLinkAndReadLaunch() {
    // EXPECT rather than ASSERT, so a failed click still returns a vector and the caller's matcher
    // reports the mismatch.
    EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 0);
    // The click's handler runs only when the agent is run, so the launch must be waited for
    // afterwards.
    agent_.RunUntilIdle();
    // If no launch record comes back, the empty result turns into an empty argv, which the
    // callers' ElementsAre rejects instead of calling back() on nothing.
    const auto records = agent_.host_environment().WaitForLaunches(1);
    // Only the latest launch is returned, so an earlier launch in the same test cannot be read by
    // mistake.
    return records.empty() ? std::vector<std::string>{} : records.back().argv;
  }
  // Fetched anew on each call, so a test that calls it twice sees any report added in between.
  std::vector<agent::PopupResultReport> Reports() { return agent_.popup_results().Reports(); }
};

// A count of 0 and a count of 1 both pick the two-page item popup, with a compact page and a
// details page.
TEST_F(VyxNotifierTest, OneItemOrNoneShowsTheItemPopupWithItsDetailsPage) {
  for (int32_t count : {0, 1}) {
    // The event id differs per round (100 for count 0, 101 for count 1), so the second popup is a
    // new event and not a repeat of the first.
    fake<agent::FyrStatisticsFake>().RaiseStatistics(100 + count, count, u"evil.exe");
    agent_.RunUntilIdle();
    const agent::PopupView popup = Shown();
    // The streamed count tells which of the two rounds failed.
    ASSERT_EQ(popup.pages.size(), 2u) << "count " << count;
    const auto& compact = popup.pages[0];
    const auto& details = popup.pages[1];
    EXPECT_EQ(compact.title, Text(155));
    // Only the compact page carries the item name; the details page text stays unformatted.
    EXPECT_EQ(compact.text, common::ReplaceAll(Text(156), u"{0}", u"evil.exe"));
    EXPECT_EQ(details.title, Text(155));
    EXPECT_EQ(details.text, Text(157));
    // Both pages share the icon, link caption, 30-second time-out and handler, and each names the
    // same compact/details type pair taken from the pages themselves.
    for (const auto* page : {&compact, &details}) {
      EXPECT_EQ(page->icon, u"qvui_icon_critical");
      EXPECT_EQ(page->link_caption, Text(163));
      EXPECT_EQ(page->timeout_s, 30u);
      EXPECT_TRUE(page->has_handler);
      EXPECT_EQ(page->compact, compact.type);
      EXPECT_EQ(page->details, details.type);
    }
  }
}

// From two items on, the single-page group popup is used, and the item name is dropped even though
// one was given.
TEST_F(VyxNotifierTest, TwoItemsOrMoreShowTheGroupPopupWithoutAName) {
  fake<agent::FyrStatisticsFake>().RaiseStatistics(7, 2, u"evil.exe");
  agent_.RunUntilIdle();
  const agent::PopupView popup = Shown();
  ASSERT_EQ(popup.pages.size(), 1u);
  EXPECT_EQ(popup.pages[0].title, Text(158));
  EXPECT_EQ(popup.pages[0].text, Text(159));
  // npos means the name appears nowhere in the text, not only where {0} used to be.
  EXPECT_EQ(popup.pages[0].text.find(u"evil.exe"), std::u16string::npos);
  EXPECT_EQ(popup.pages[0].compact, 0u) << "a group popup declares no type pair";
}

// The expected texts come from one ReplaceAll pass over the template, so a "{0}" inside the
// inserted name must be left as it is and not filled in again.
TEST_F(VyxNotifierTest, ANameHoldingThePlaceholderIsInsertedOnce) {
  fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"a{0}b");
  fake<agent::FyrStatisticsFake>().RaiseExploit(2, u"{0}{0}");
  agent_.RunUntilIdle();
  EXPECT_EQ(Shown(0).pages[0].text, common::ReplaceAll(Text(156), u"{0}", u"a{0}b"));
  // Shown(1) is the exploit popup, raised second; its pages use strings 160, 161 and 162.
  EXPECT_EQ(Shown(1).pages[0].text, common::ReplaceAll(Text(161), u"{0}", u"{0}{0}"));
  EXPECT_EQ(Shown(1).pages[0].title, Text(160));
  EXPECT_EQ(Shown(1).pages[1].text, Text(162));
}

// kind selects which fake event the test raises; popup_code is the code its result report must
// carry.
struct LinkCase {
  const char* kind;
  uint32_t popup_code;
};

class VyxLinkTest : public VyxNotifierTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(VyxLinkTest, OpensTheConsoleOnTheEventAndReportsInteracted) {
  const std::string kind = GetParam().kind;
  // The maximum uint64_t, so the argument must hold all 20 decimal digits, with no cut to 32 bits
  // and no sign.
  const uint64_t event_id = 18446744073709551615u;  // the whole 64-bit range reaches the console
  // Exactly one of these three raises matches each instantiated kind.
  if (kind == "item") fake<agent::FyrStatisticsFake>().RaiseStatistics(event_id, 1, u"evil.exe");
  // A count of 5 with an empty name selects the group popup.
  if (kind == "group") fake<agent::FyrStatisticsFake>().RaiseStatistics(event_id, 5, u"");
  if (kind == "exploit") fake<agent::FyrStatisticsFake>().RaiseExploit(event_id, u"reader.exe");
  agent_.RunUntilIdle();

  // All three popups launch the same four arguments; only the last one carries the event id.
  EXPECT_THAT(ClickLinkAndReadLaunch(), ElementsAre("source:popup", "sett15", "task912", "tparam18446744073709551615"));
  ASSERT_EQ(Reports().size(), 1u);
  // The notifier code is 7 for every kind; only popup_code tells the three popups apart.
  EXPECT_EQ(Reports()[0].notifier_code, 7u);
  EXPECT_EQ(Reports()[0].popup_code, GetParam().popup_code);
  EXPECT_EQ(Reports()[0].result, u"interacted");
}

// The kind string becomes the test name suffix, for example
// EachPopup/VyxLinkTest.OpensTheConsoleOnTheEventAndReportsInteracted/item.
INSTANTIATE_TEST_SUITE_P(EachPopup, VyxLinkTest,
                         ::testing::Values(LinkCase{"item", 34}, LinkCase{"group", 40}, LinkCase{"exploit", 41}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST_F(VyxNotifierTest, CloseAndExpiryReportWithTheSameCodes) {
  fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"a");
  fake<agent::FyrStatisticsFake>().RaiseExploit(2, u"b");
  agent_.RunUntilIdle();
  // Popup number 1 is the item popup raised first, as the code 34 in the first report confirms.
  agent_.popups().ClickClose(agent::PopupNumber{1});
  agent_.AdvanceBy(30'000);  // the exploit popup's time-out
  const auto reports = Reports();
  // Reports come in the order the popups ended: the close, then the expiry.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].popup_code, 34u);
  EXPECT_EQ(reports[0].result, u"closed");
  EXPECT_EQ(reports[1].popup_code, 41u);
  EXPECT_EQ(reports[1].result, u"expired");
}

TEST_F(VyxNotifierTest, ARefusedHandleShowsAndLogsNothing) {
  test::LogCapture log;
  // While MakeUnique is refused, no popup handle can be made; the refusal is lifted again before
  // the checks.
  agent_.popups().RefuseMakeUnique(true);
  fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"a");
  fake<agent::FyrStatisticsFake>().RaiseExploit(2, u"b");
  agent_.RunUntilIdle();
  agent_.popups().RefuseMakeUnique(false);
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  // Any line logged above DEBUG fails, and its function and text are streamed to name the culprit.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.level, "DEBUG") << line.function << ": " << line.text;
}

TEST_F(VyxNotifierTest, WhileAProfileIsActiveItemPopupsWaitAndExploitsShowAnyway) {
  // Running the agent first lets the notifier take in the active profile before any event arrives.
  agent_.product_state().SetProfileState(kProfileStateActive);
  agent_.RunUntilIdle();
  fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"a");
  fake<agent::FyrStatisticsFake>().RaiseStatistics(2, 3, u"");
  fake<agent::FyrStatisticsFake>().RaiseExploit(3, u"b");
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 2u);
  // The group popup is shown first although raised second, because the single-item popup is held
  // back.
  EXPECT_EQ(Shown(0).pages[0].title, Text(158));
  EXPECT_EQ(Shown(1).pages[0].title, Text(160));
  agent_.product_state().SetProfileState(kProfileStateInactive);
  agent_.RunUntilIdle();
  // Once the profile is inactive, the held item popup is shown last, with its item title.
  EXPECT_EQ(Shown().pages[0].title, Text(155));
}

}  // namespace

namespace {

// The user's language, chosen before the product starts, gives the popups their texts.
TEST(VyxNotifierLanguageTest, PopupsSpeakTheLanguageTheSuiteChose) {
  // Built by hand rather than through the fixture, because the language key must be in place
  // before the product is loaded.
  agent::Agent agent(agent::Mode::kManual);
  // The key under the users hive's .DEFAULT must be written successfully, or the rest of the test
  // would check the default language.
  ASSERT_EQ(platform::registry::WriteString(platform::registry::Hive::kUsers, u".DEFAULT\\Software\\SetID",
                                            u"wslibsite_lang", u"ja-jp"),
            0u);
  agent::Product product = agent.LoadProduct(test::BuiltFile(test::LibraryFile(u"brenwick.dll")));
  ASSERT_EQ(product.Init(), 0u);
  ASSERT_EQ(product.Start(), 0u);
  agent.fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"evil.exe");
  agent.RunUntilIdle();
  ASSERT_EQ(agent.popups().ShownCount(), 1u);
  // The expected title is a literal Japanese string, which shows the product read the registry
  // value when it loaded its texts.
  EXPECT_EQ(agent.popups().Shown(0)->pages[0].title, u"脅威をブロックしました");
  // Stop, UnInit and Release run in the reverse order of Start and Init, so that Shutdown can find
  // nothing left over.
  product.Stop();
  product.UnInit();
  product.Release();
  EXPECT_TRUE(agent.Shutdown().clean());
}

}  // namespace
