// Networks the Wi-Fi agent judged become the home, office and unsafe popups; the user's answers go
// back into the agent's record, the agent's event is set when the popup ends, and the agent's object
// is deleted exactly once, by whoever lets go of it last.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/components/wifi_agent_fake.h"
#include "common/wformat.h"
#include "host/product_state.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The notifier code every Wi-Fi adviser result report must carry.
constexpr uint32_t kNotifierCode = 3;

// Builds a network record; the three kind flags are raw bytes, so values other than 0 and 1 can be
// tested, and reason, security type and name default to 0, "WPA2PSK" and "Cafe".
agent::WifiNetwork Network(uint8_t home, uint8_t office, uint8_t unsafe, uint32_t reason = 0,
                           std::u16string security_type = u"WPA2PSK", std::u16string name = u"Cafe") {
  agent::WifiNetwork network;
  network.name = std::move(name);
  network.security_type = std::move(security_type);
  network.unsafe_reason = reason;
  network.home = home;
  network.office = office;
  network.unsafe = unsafe;
  return network;
}

class WifiAdviserTest : public test::ProductTest {
 protected:
  agent::WifiAgentFake& wifi() { return fake<agent::WifiAgentFake>(); }

  // Raises `network` and lets the agent run what it caused; answers its number.
  size_t Raise(const agent::WifiNetwork& network) {
    // The returned number is the key State() uses to look the network's record up later.
    const size_t number = wifi().RaiseNetwork(network);
    agent_.RunUntilIdle();
    return number;
  }
  // A missing record fails the expectation but still yields a default state, so the caller's own
  // checks run and report too.
  agent::WifiNetworkState State(size_t network) {
    const std::optional<agent::WifiNetworkState> state = wifi().State(network);
    EXPECT_TRUE(state.has_value());
    return state.value_or(agent::WifiNetworkState{});
  }
  // The product string `id` as a format with the network's name.
  std::u16string Formatted(uint32_t id, const std::u16string& name) { return common::FormatWideArgs(Text(id), name); }
  std::vector<agent::PopupResultReport> Reports() { return agent_.popup_results().Reports(); }
  // Keeps only component events that start with the agent's "network" prefix; rfind(prefix, 0) ==
  // 0 is a starts-with test that looks at no other position.
  std::vector<std::u16string> WifiEvents() {
    std::vector<std::u16string> lines;
    for (const auto& entry : agent_.timeline().Entries(agent::TimelineKind::kComponentEvent)) {
      if (entry.text.rfind(u"qvwfagplg: network", 0) == 0) lines.push_back(entry.text);
    }
    return lines;
  }
};

// One row of the decision table: the flags and reason in network, and the string ids expected for
// title, text and the two buttons.
struct PopupCase {
  const char* what;
  agent::WifiNetwork network;
  uint32_t title;
  uint32_t text;
  uint32_t first_button;
  uint32_t second_button;
  const char16_t* icon;
};

class WifiPopupTest : public WifiAdviserTest, public ::testing::WithParamInterface<PopupCase> {};

// Every popup kind has a single page with two buttons, 0 and 1, the second being the default, a
// handler and no time-out, so it stays until answered.
TEST_P(WifiPopupTest, TheRecordsBytesChooseThePopupAndItsTexts) {
  const PopupCase& c = GetParam();
  Raise(c.network);
  ASSERT_EQ(agent_.popups().ShownCount(), 1u);
  const agent::PopupView popup = Shown();
  ASSERT_EQ(popup.pages.size(), 1u);
  const agent::PopupPageView& page = popup.pages[0];
  EXPECT_EQ(page.title, Text(c.title));
  // The text is the case's string formatted with the network's name.
  EXPECT_EQ(page.text, Formatted(c.text, c.network.name));
  EXPECT_EQ(page.icon, c.icon);
  ASSERT_EQ(page.buttons.size(), 2u);
  EXPECT_EQ(page.buttons[0].number, 0u);
  EXPECT_EQ(page.buttons[0].caption, Text(c.first_button));
  EXPECT_FALSE(page.buttons[0].is_default);
  EXPECT_EQ(page.buttons[1].number, 1u);
  EXPECT_EQ(page.buttons[1].caption, Text(c.second_button));
  EXPECT_TRUE(page.buttons[1].is_default);
  EXPECT_TRUE(page.has_handler);
  EXPECT_FALSE(page.timeout_s.has_value());
}

// Home wins over office; unsafe picks the unsafe strings of home, office or neither; a reason of 1
// turns the critical icon into warn; for a plain unsafe network, reason 0 with a security type
// equal to "open" in any case uses 523/524, and any other type, empty included, uses 525/526.
INSTANTIATE_TEST_SUITE_P(
    DecisionTable, WifiPopupTest,
    ::testing::Values(
        PopupCase{"home", Network(1, 0, 0), 519, 520, 512, 513, u"qvui_icon_informative"},
        PopupCase{"home and office", Network(1, 1, 0), 519, 520, 512, 513, u"qvui_icon_informative"},
        PopupCase{"office", Network(0, 1, 0), 521, 522, 514, 515, u"qvui_icon_informative"},
        PopupCase{"unsafe home", Network(1, 0, 1, 0), 529, 530, 512, 513, u"qvui_icon_critical"},
        PopupCase{"unsafe home and office at risk", Network(1, 1, 1, 1), 529, 530, 512, 513, u"qvui_icon_warn"},
        PopupCase{"unsafe office", Network(0, 1, 1, 0, u"open"), 531, 532, 514, 515, u"qvui_icon_critical"},
        PopupCase{"unsafe office at risk", Network(0, 1, 1, 1), 531, 532, 514, 515, u"qvui_icon_warn"},
        PopupCase{"unsafe open", Network(0, 0, 1, 0, u"open"), 523, 524, 516, 517, u"qvui_icon_critical"},
        PopupCase{"unsafe open in capitals", Network(0, 0, 1, 0, u"OPEN"), 523, 524, 516, 517, u"qvui_icon_critical"},
        PopupCase{"unsafe open mixed case", Network(0, 0, 1, 0, u"oPeN"), 523, 524, 516, 517, u"qvui_icon_critical"},
        PopupCase{"unsafe WEP", Network(0, 0, 1, 0, u"WEP"), 525, 526, 516, 517, u"qvui_icon_critical"},
        PopupCase{"unsafe without a security type", Network(0, 0, 1, 0, u""), 525, 526, 516, 517,
                  u"qvui_icon_critical"},
        PopupCase{"unsafe with a long security type", Network(0, 0, 1, 0, u"open open open"), 525, 526, 516, 517,
                  u"qvui_icon_critical"},
        PopupCase{"unsafe at risk", Network(0, 0, 1, 1, u"open"), 527, 528, 516, 517, u"qvui_icon_warn"},
        PopupCase{"a long name in the heap form", Network(1, 0, 0, 0, u"WPA2PSK", u"Airport free Wi-Fi, gate 23"), 519,
                  520, 512, 513, u"qvui_icon_informative"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "unsafe home and office at
      // risk" becomes "unsafe_home_and_office_at_risk".
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// All-zero flags, flags of 2 and an unsafe reason without the unsafe flag all count as no kind,
// since only a flag of 1 selects a popup.
TEST_F(WifiAdviserTest, ANetworkOfNoKindShowsNothingAndItsObjectGoesAtOnce) {
  for (const agent::WifiNetwork& network : {Network(0, 0, 0), Network(2, 2, 2), Network(0, 0, 0, 1, u"open")}) {
    const size_t number = Raise(network);
    // No popup holds the object, so it is deleted at once, exactly once, with no reference left
    // and its event never set.
    EXPECT_EQ(State(number).deletions, 1u) << number;
    EXPECT_EQ(State(number).references, 0u) << number;
    EXPECT_FALSE(State(number).ended) << number;
  }
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
}

// Reasons 0 and 1 are shown elsewhere; reason 2 and 0xFFFFFFFF reach the unsafe display paths yet
// are logged from each path's own function and dropped.
TEST_F(WifiAdviserTest, AnUnsafePopupForASafeReasonIsLoggedAndNotShown) {
  struct Case {
    agent::WifiNetwork network;
    const char* function;
  };
  const Case cases[] = {
      {Network(0, 0, 1, 2, u"open"), "WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeNetwork"},
      {Network(1, 0, 1, 2), "WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeHomeNetwork"},
      {Network(0, 1, 1, 0xFFFFFFFF), "WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeOfficeNetwork"}};
  for (const Case& c : cases) {
    // A fresh capture in each round, so a case cannot pass on a line logged by an earlier case.
    test::LogCapture log;
    const size_t number = Raise(c.network);
    EXPECT_TRUE(log.Has(c.function, "Attempting to display an 'unsafe network' popup for a safe network"))
        << c.function;
    EXPECT_EQ(State(number).deletions, 1u);
  }
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  // Popups() also lists popups made but never shown, so zero here means no handle was made at all.
  EXPECT_EQ(agent_.popups().Popups().size(), 0u) << "no handle was made for nothing";
}

// An empty name is replaced by string 518 both in an informative text and in an at-risk unsafe
// text.
TEST_F(WifiAdviserTest, ANetworkWithoutANameIsCalledThisNetwork) {
  Raise(Network(1, 0, 0, 0, u"WPA2PSK", u""));
  Raise(Network(0, 0, 1, 1, u"WPA2PSK", u""));
  EXPECT_EQ(Shown(0).pages[0].text, Formatted(520, Text(518)));
  EXPECT_EQ(Shown(1).pages[0].text, Formatted(528, Text(518)));
}

struct AnswerCase {
  const char* what;
  agent::WifiNetwork network;
  uint32_t popup_code;
  // What the first button, the second and the close box leave in the record: home, office, unsafe.
  std::vector<uint32_t> first;
  std::vector<uint32_t> second;
  std::vector<uint32_t> closed;
};

class WifiAnswerTest : public WifiAdviserTest, public ::testing::WithParamInterface<AnswerCase> {
 protected:
  // Reads the three answers in home, office, unsafe order, matching the vectors in AnswerCase.
  std::vector<uint32_t> Answers(size_t network) {
    const agent::WifiNetworkState state = State(network);
    return {state.home_answer, state.office_answer, state.unsafe_answer};
  }
  // Exactly one report, with this notifier's code, the case's popup code and the given result.
  void ExpectOneReport(const char16_t* result) {
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].notifier_code, kNotifierCode);
    EXPECT_EQ(reports[0].popup_code, GetParam().popup_code);
    EXPECT_EQ(reports[0].result, result);
  }
};

TEST_P(WifiAnswerTest, TheFirstButtonAnswersAndReportsInteracted) {
  const size_t network = Raise(GetParam().network);
  EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, 0), 0);
  agent_.RunUntilIdle();
  EXPECT_EQ(Answers(network), GetParam().first);
  ExpectOneReport(u"interacted");
}

TEST_P(WifiAnswerTest, TheSecondButtonAnswersAndReportsInteracted) {
  const size_t network = Raise(GetParam().network);
  EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, 1), 0);
  agent_.RunUntilIdle();
  EXPECT_EQ(Answers(network), GetParam().second);
  ExpectOneReport(u"interacted");
}

TEST_P(WifiAnswerTest, TheCloseBoxAnswersAndReportsClosed) {
  const size_t network = Raise(GetParam().network);
  EXPECT_EQ(agent_.popups().ClickClose(agent::kLastShown), 0);
  agent_.RunUntilIdle();
  EXPECT_EQ(Answers(network), GetParam().closed);
  ExpectOneReport(u"closed");
}

// Button 2 exists on no page; its return value is left unchecked, and all that matters is that
// nothing is answered or reported.
TEST_P(WifiAnswerTest, AButtonThatDoesNotExistAnswersNothing) {
  const size_t network = Raise(GetParam().network);
  agent_.popups().ClickButton(agent::kLastShown, 2);
  agent_.RunUntilIdle();
  EXPECT_EQ(Answers(network), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_THAT(Reports(), IsEmpty());
}

// The home or office answer is 1 for the first button, 2 for the second and 3 for the close box,
// while the unsafe answer is 2 whatever ends the popup.
INSTANTIATE_TEST_SUITE_P(
    EachPopup, WifiAnswerTest,
    ::testing::Values(AnswerCase{"home", Network(1, 0, 0), 63, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                      AnswerCase{"office", Network(0, 1, 0), 87, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}},
                      // Its first button also starts the VPN application (or, without the data provider,
                      // nothing): the answer stands either way.
                      AnswerCase{"unsafe", Network(0, 0, 1, 1), 64, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}},
                      AnswerCase{"unsafe home", Network(1, 0, 1), 65, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}},
                      AnswerCase{"unsafe office", Network(0, 1, 1, 1), 88, {0, 1, 2}, {0, 2, 2}, {0, 3, 2}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The end notification runs inside ClickClose, before RunUntilIdle, so the event is already set
// while the handler still holds the object.
TEST_F(WifiAdviserTest, TheEventIsSetAtTheEndNotificationAndTheAgentReadsTheAnswersThen) {
  const size_t network = Raise(Network(1, 0, 1));
  EXPECT_FALSE(State(network).ended) << "not while the popup is up";
  agent_.popups().ClickClose(agent::kLastShown);
  EXPECT_TRUE(State(network).ended) << "the end notification follows the click";
  EXPECT_EQ(State(network).deletions, 0u) << "set before the popup lets go of its handler";
  agent_.RunUntilIdle();
  // The agent logs the answers on the "popup ended" line, after the network and before the
  // deletion, which shows they were written before the event was set.
  EXPECT_THAT(
      WifiEvents(),
      ElementsAre(u"qvwfagplg: network 1: \"Cafe\", security type \"WPA2PSK\", reason 0, home 1, office 0, unsafe 1",
                  u"qvwfagplg: network 1: popup ended, home answer 3, office answer 0, unsafe answer 2",
                  u"qvwfagplg: network 1: object deleted"));
}

// The handler's reference keeps the object alive through the click; only after the agent runs and
// the popup drops its handler does the count reach 0 and the object get deleted once.
TEST_F(WifiAdviserTest, TheObjectIsDeletedOnceWhenItsLastHolderLetsGo) {
  const size_t network = Raise(Network(0, 1, 0));
  EXPECT_EQ(State(network).references, 1u) << "the popup's handler holds the object";
  EXPECT_EQ(State(network).deletions, 0u);
  agent_.popups().ClickButton(agent::kLastShown, 0);
  EXPECT_EQ(State(network).deletions, 0u) << "the popup has not released its handler yet";
  agent_.RunUntilIdle();
  EXPECT_EQ(State(network).references, 0u);
  EXPECT_EQ(State(network).deletions, 1u);
}

// Without an event the answer is still stored and the object still deleted once; there is just
// nothing to set, so ended stays false.
TEST_F(WifiAdviserTest, AnObjectWithoutAnEventIsAnsweredAndDeleted) {
  agent::WifiNetwork network = Network(1, 0, 0);
  network.with_event = false;
  const size_t number = Raise(network);
  agent_.popups().ClickButton(agent::kLastShown, 1);
  agent_.RunUntilIdle();
  EXPECT_EQ(State(number).home_answer, 2u);
  EXPECT_FALSE(State(number).ended);
  EXPECT_EQ(State(number).deletions, 1u);
}

// Full screen makes the controller discard the popup unshown; the handle exists, the agent is
// still told it ended with no answer, and the object is deleted.
TEST_F(WifiAdviserTest, WhileTheUserIsBusyThePopupIsDiscardedAndItsEndStillTold) {
  agent_.product_state().SetFullScreen(true);
  agent_.RunUntilIdle();
  const size_t network = Raise(Network(1, 0, 0));
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  EXPECT_EQ(agent_.popups().Popups().size(), 1u);
  EXPECT_TRUE(State(network).ended) << "a popup discarded unseen gets no end notification, but the agent is told";
  EXPECT_EQ(State(network).home_answer, 0u);
  EXPECT_EQ(State(network).deletions, 1u);
  agent_.product_state().SetFullScreen(false);
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u) << "a discarded popup is not shown later";
}

// Stopping ends and deletes each open popup's object and unregisters the agent callback.
TEST_F(WifiAdviserTest, StoppingWithPopupsUpEndsThemAndDeletesTheirObjects) {
  const size_t home = Raise(Network(1, 0, 0));
  const size_t unsafe = Raise(Network(0, 0, 1, 1));
  product_->Stop();
  agent_.RunUntilIdle();
  for (const size_t network : {home, unsafe}) {
    EXPECT_TRUE(State(network).ended) << network;
    EXPECT_EQ(State(network).deletions, 1u) << network;
  }
  EXPECT_EQ(wifi().callback_count(), 0u);
}

// Starting registers one callback and tells the agent it is ready once; callbacks_when_ready of 1
// shows the callback was in place before the ready call.
TEST_F(WifiAdviserTest, StartingRegistersOneCallbackAndTellsTheAgentOnce) {
  EXPECT_EQ(wifi().callback_count(), 1u);
  EXPECT_EQ(wifi().ready_calls(), 1u);
  EXPECT_EQ(wifi().callbacks_when_ready(), 1u);
}

// The agent calls back on several threads at once while the popup controller answers on its own.
class WifiAdviserThreadsTest : public test::ProductTest {
 protected:
  // kRealThreads lets the raising threads and the popup controller run at the same time.
  WifiAdviserThreadsTest() : ProductTest(agent::Mode::kRealThreads) {}
};

// 4 threads raise 10 home networks each, 40 in all; each must get exactly one popup, end once with
// the close answer 3 and be deleted once.
TEST_F(WifiAdviserThreadsTest, NetworksFromSeveralThreadsEachGetOnePopupAndEndOnce) {
  constexpr int kThreads = 4;
  constexpr int kNetworks = 10;
  auto& wifi = fake<agent::WifiAgentFake>();
  // Pre-sized, so each thread pushes only into its own inner vector and no thread reallocates what
  // another one uses.
  std::vector<std::vector<size_t>> raised(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&wifi, &raised, t] {
      for (int i = 0; i < kNetworks; ++i) raised[t].push_back(wifi.RaiseNetwork(Network(1, 0, 0)));
    });
  }
  // All threads are joined before the agent runs, so all 40 popups exist before ShownCount is
  // checked.
  for (std::thread& thread : threads) thread.join();
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), size_t{kThreads * kNetworks});
  for (const agent::PopupView& popup : agent_.popups().Popups()) {
    EXPECT_EQ(agent_.popups().ClickClose(agent::PopupNumber{popup.number}), 0);
  }
  agent_.RunUntilIdle();
  for (const auto& numbers : raised) {
    for (const size_t network : numbers) {
      // Ends come from other threads, so each one is waited for, up to 10 seconds, before its
      // state is read.
      EXPECT_TRUE(wifi.WaitForEnd(network, std::chrono::seconds(10))) << network;
      const agent::WifiNetworkState state = wifi.State(network).value_or(agent::WifiNetworkState{});
      EXPECT_EQ(state.home_answer, 3u) << network;
      EXPECT_EQ(state.deletions, 1u) << network;
    }
  }
}

}  // namespace
