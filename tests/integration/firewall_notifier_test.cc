// The firewall end to end: blocked connections and port scans from the events storage become
// popups whose link opens the console; alert questions on the bus are answered with the user's
// decision, once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/events_storage_fake.h"
#include "agent/firewall.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using agent::AlertQuestion;
using agent::MessageBus;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Used by Connection() and by the expected texts below. The connection alert shortens it to
// "C:\\Programs\\...h\\deskreach.exe", while the application alert shows it whole.
constexpr const char16_t* kDeskreach = u"C:\\Programs\\Deskreach\\deskreach.exe";

// Every question starts from this one connection, and only the token differs. Callers change other
// fields afterwards. Two questions with the same token are treated as the same alert: they share
// one popup and receive its answer.
AlertQuestion Connection(const std::string& token) {
  AlertQuestion question;
  question.token = token;
  question.application = kDeskreach;
  // Protocol 6 with direction 2 appears in the expected text as "accept an incoming TCP (6)
  // connection", going from x to y.
  question.protocol = 6;
  question.direction = 2;
  question.x = agent::ParseAlertAddress("192.168.1.10/24");
  question.y = agent::ParseAlertAddress("203.0.113.5");
  // The alert names port 3389 as "RDP (3389)". Port 51000 has no name and is shown as the bare
  // number.
  question.port_x = 3389;
  question.port_y = 51000;
  return question;
}

class FirewallNotifierTest : public test::ProductTest {
 protected:
  // The decision the one reply to `question` carries; fails unless exactly one reply came.
  int32_t Ask(const AlertQuestion& question) { return DecisionOf(agent::AskAlert(agent_, question)); }
  // Sends an already-built data block with a token. Tests use it to post truncated or altered
  // records that an AlertQuestion cannot express.
  int32_t Ask(const std::string& token, std::vector<uint8_t> data) {
    return DecisionOf(agent::AskAlert(agent_, token, std::move(data)));
  }

  // Runs the agent to idle first, so any popup the question caused is counted by the checks that
  // follow Ask. The decision comes from "alert_result"; if that key is missing, -1 is returned,
  // which fails every expected value from 0 to 3.
  int32_t DecisionOf(const std::vector<MessageBus::Values>& replies) {
    agent_.RunUntilIdle();
    EXPECT_EQ(replies.size(), 1u) << "replies to one question";
    if (replies.size() != 1) return -1;
    std::optional<int32_t> decision;
    std::optional<int32_t> status;
    for (const auto& [key, value] : replies[0]) {
      if (key == "alert_result") decision = std::get<int32_t>(value);
      if (key == "return") status = std::get<int32_t>(value);
    }
    // The status is optional, so a reply with no "return" key is compared as nullopt and fails
    // here as well.
    EXPECT_EQ(status, 0) << "a reply carries \"return\" 0";
    return decision.value_or(-1);
  }

  // The first page of the most recently shown popup. at() fails the test rather than reading past
  // an empty page list.
  std::u16string AlertText() { return Shown().pages.at(0).text; }

  // The firewall's report of a click on a popup of `popup_code`.
  static void ExpectInteracted(const agent::PopupResultReport& report, uint32_t popup_code) {
    // Every firewall report checked here carries notifier code 5. The popup code depends on the
    // popup: 55 for the connection alert, 66 for the application alert and 37 for the port scan.
    EXPECT_EQ(report.notifier_code, 5u);
    EXPECT_EQ(report.popup_code, popup_code);
    EXPECT_EQ(report.result, u"interacted");
  }
};

// While token t1's popup is open, each repeat question is answered 1 and no second popup appears.
// One open popup per token is how later answers reach the right question.
TEST_F(FirewallNotifierTest, AQuestionWhilePopupIsOpenIsAnsweredPendingAndShowsNoSecondPopup) {
  EXPECT_EQ(Ask(Connection("t1")), 1);
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
  EXPECT_EQ(Ask(Connection("t1")), 1);
  EXPECT_EQ(Ask(Connection("t1")), 1);
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

// Button 0 becomes decision 2 and button 1 becomes decision 3. The choice goes out in exactly one
// reply, and nothing new is shown. The next question with the same token gets 1 again with a fresh
// popup.
TEST_F(FirewallNotifierTest, TheChoiceIsToldOnceThenTheTokenIsForgotten) {
  const struct {
    uint32_t button;
    int32_t decision;
  } kCases[] = {{0, 2}, {1, 3}};
  for (const auto& c : kCases) {
    const std::string token = "choice-" + std::to_string(c.button);
    ASSERT_EQ(Ask(Connection(token)), 1);
    const size_t shown = agent_.popups().ShownCount();
    // kLastShown is the popup that the Ask just above opened.
    ASSERT_EQ(agent_.popups().ClickButton(agent::kLastShown, c.button), 0);
    agent_.RunUntilIdle();
    EXPECT_EQ(Ask(Connection(token)), c.decision) << "button " << c.button;
    EXPECT_EQ(agent_.popups().ShownCount(), shown) << "the answer shows nothing";
    EXPECT_EQ(Ask(Connection(token)), 1) << "asked afresh";
    EXPECT_EQ(agent_.popups().ShownCount(), shown + 1) << "with a new popup";
  }
  // Each pass adds at least one report. Only the first is checked, and it comes from the button-0
  // click on a connection popup.
  const auto reports = agent_.popup_results().Reports();
  ASSERT_GE(reports.size(), 2u);
  ExpectInteracted(reports[0], 55);
}

// Closing and expiring both end the popup with no choice. The next question with that token gets
// 0, and only once.
TEST_F(FirewallNotifierTest, APopupGoneWithoutAChoiceIsAnsweredNoChoice) {
  ASSERT_EQ(Ask(Connection("closed")), 1);
  ASSERT_EQ(agent_.popups().ClickClose(agent::kLastShown), 0);
  agent_.RunUntilIdle();
  EXPECT_EQ(Ask(Connection("closed")), 0);

  ASSERT_EQ(Ask(Connection("expired")), 1);
  agent_.popups().Expire(agent::kLastShown);
  agent_.RunUntilIdle();
  EXPECT_EQ(Ask(Connection("expired")), 0);
}

// Every block here is either not a popup kind or malformed. It is answered 1 each time it is
// asked, nothing is remembered, and no popup ever appears.
TEST_F(FirewallNotifierTest, RecordsThatShowNothingAreAnsweredPendingEveryTime) {
  AlertQuestion silent = Connection("kind4");
  silent.kind = 4;
  const std::vector<uint8_t> kind4 = agent::AlertBlock(silent);
  // Pins the block at 60 bytes, so the fixed offsets used below (byte 0, bytes 16 to 23, the last
  // byte) fall where the cases expect.
  ASSERT_EQ(kind4.size(), 60u);
  std::vector<uint8_t> truncated = agent::AlertBlock(Connection("short"));
  // One byte short of 60.
  truncated.pop_back();
  std::vector<uint8_t> no_reference = agent::AlertBlock(Connection("zero"));
  // Zeroes the eight bytes from offset 16 through 23.
  std::fill(no_reference.begin() + 16, no_reference.begin() + 24, 0);
  std::vector<uint8_t> unknown_kind = kind4;
  // A copy of the kind 4 block whose byte 0 is set to 5, sent under the token "kind5".
  unknown_kind[0] = 5;
  AlertQuestion connection_kind3 = Connection("kind3");
  connection_kind3.kind = 3;
  const std::pair<std::string, std::vector<uint8_t>> kCases[] = {{"kind4", kind4},
                                                                 {"kind3", agent::AlertBlock(connection_kind3)},
                                                                 {"short", truncated},
                                                                 {"zero", no_reference},
                                                                 {"kind5", unknown_kind}};
  // Three questions per block, to show that the pending answer does not turn into a popup on a
  // later ask.
  for (const auto& [token, block] : kCases) {
    for (int asked = 0; asked < 3; ++asked) EXPECT_EQ(Ask(token, block), 1) << token << " question " << asked;
  }
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
}

// Each case lacks one field or has one wrong: no data, no token, empty data, a token that is an
// integer, the module "Firewall" differing only in case, or another method. None of these is
// answered at all, unlike the pending 1 above.
TEST_F(FirewallNotifierTest, QuestionsWithoutDataOrTokenOrForAnotherModuleGetNoReply) {
  const std::vector<uint8_t> block = agent::AlertBlock(Connection("x"));
  const MessageBus::Values kCases[] = {
      {{"module", std::string("firewall")},
       {"method", std::string("paranoid_alert_event")},
       {"alert_token", std::string("x")}},
      {{"module", std::string("firewall")}, {"method", std::string("paranoid_alert_event")}, {"data", block}},
      {{"module", std::string("firewall")},
       {"method", std::string("paranoid_alert_event")},
       {"alert_token", std::string("x")},
       {"data", std::vector<uint8_t>()}},
      {{"module", std::string("firewall")},
       {"method", std::string("paranoid_alert_event")},
       {"alert_token", int32_t{7}},
       {"data", block}},
      {{"module", std::string("Firewall")},
       {"method", std::string("paranoid_alert_event")},
       {"alert_token", std::string("x")},
       {"data", block}},
      {{"module", std::string("firewall")},
       {"method", std::string("other_event")},
       {"alert_token", std::string("x")},
       {"data", block}},
  };
  // Post returns the replies it collected, so an empty result means no handler replied.
  for (const MessageBus::Values& values : kCases) {
    EXPECT_THAT(agent_.bus().Post(agent::kFirewallChannel, values), IsEmpty())
        << agent::ToUtf8(agent::DescribeValues(values));
  }
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
}

// The cases cover IPv4 TCP, IPv6 UDP with direction 1 and ICMP with no application. Direction 1
// turns the text into "open an outgoing" and lists y before x. IPv6 groups are printed in upper
// case and padded to four digits, with the prefix kept. ICMP shows no ports. An empty application
// is named "System" and leaves the caption empty.
TEST_F(FirewallNotifierTest, ConnectionAlertsNameTheApplicationProtocolAndParties) {
  AlertQuestion ipv6 = Connection("v6");
  ipv6.protocol = 17;
  ipv6.direction = 1;  // from Y to X
  ipv6.x = agent::ParseAlertAddress("fe80:0:0:0:202:b3ff:fe1e:8329/64");
  ipv6.y = agent::ParseAlertAddress("2001:db8:0:0:0:0:0:1");
  ipv6.port_x = 53;
  ipv6.port_y = 8080;
  AlertQuestion icmp = Connection("icmp");
  icmp.protocol = 1;
  icmp.application.clear();
  const struct {
    AlertQuestion question;
    std::u16string text;
    std::u16string caption;
  } kCases[] = {
      {Connection("v4"),
       u"The application C:\\Programs\\...h\\deskreach.exe wants to accept an incoming TCP (6) connection: "
       u"from 192.168.1.10/24 port RDP (3389) to 203.0.113.5 port 51000.",
       Text(614)},
      {ipv6,
       u"The application C:\\Programs\\...h\\deskreach.exe wants to open an outgoing UDP (17) connection: "
       u"from 2001:0DB8:0000:0000:0000:0000:0000:0001 port 8080 to FE80:0000:0000:0000:0202:B3FF:FE1E:8329/64 "
       u"port DNS (53).",
       Text(614)},
      {icmp,
       u"The application System wants to accept an incoming ICMP (1) connection: from 192.168.1.10/24 to "
       u"203.0.113.5.",
       u""},
  };
  // Each case has a new token, so each Ask shows a new popup, and Shown() is that popup.
  for (const auto& c : kCases) {
    ASSERT_EQ(Ask(c.question), 1);
    const agent::PopupView popup = Shown();
    ASSERT_EQ(popup.pages.size(), 1u);
    const agent::PopupPageView& page = popup.pages[0];
    EXPECT_EQ(page.text, c.text) << c.question.token;
    EXPECT_EQ(page.caption, c.caption) << c.question.token;
    EXPECT_EQ(page.title, Text(613));
    EXPECT_EQ(page.icon, u"qvui_icon_critical");
    ASSERT_EQ(page.buttons.size(), 2u);
    EXPECT_EQ(page.buttons[0].caption, Text(615));
    // Of the two buttons, only the second is the default.
    EXPECT_FALSE(page.buttons[0].is_default);
    EXPECT_EQ(page.buttons[1].caption, Text(616));
    EXPECT_TRUE(page.buttons[1].is_default);
  }
}

// Kind 2 is the application alert: its text names only the program, not the connection.
TEST_F(FirewallNotifierTest, ApplicationAlertsNameTheApplication) {
  AlertQuestion application = Connection("app");
  application.kind = 2;
  ASSERT_EQ(Ask(application), 1);
  // No file at that path: the shell has no display name, and the path is shown.
  EXPECT_EQ(AlertText(), std::u16string(kDeskreach) + u" wants to use the network.");
  EXPECT_EQ(Shown().pages[0].caption, Text(614));
  // A new token is needed for a second popup, because the "app" token's popup is still open and
  // would answer pending.
  application.token = "system";
  application.application.clear();
  ASSERT_EQ(Ask(application), 1);
  EXPECT_EQ(AlertText(), u"System wants to use the network.");
  EXPECT_EQ(Shown().pages[0].caption, u"");
  ASSERT_EQ(agent_.popups().ClickButton(agent::kLastShown, 1), 0);
  agent_.RunUntilIdle();
  // Clicking button 1 on the application popup reports popup code 66.
  ExpectInteracted(agent_.popup_results().Reports().back(), 66);
}

// The link launches the shell-open helper. Its argument is the application's folder with the
// trailing backslash and without the file name.
TEST_F(FirewallNotifierTest, TheAlertsLinkOpensTheApplicationsFolder) {
  ASSERT_EQ(Ask(Connection("folder")), 1);
  EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 1);
  const auto launches = agent_.host_environment().WaitForLaunches(1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, "brenwick-shell-open");
  // The opener, then what it opens.
  EXPECT_THAT(launches[0].argv, ElementsAre(testing::_, "C:\\Programs\\Deskreach\\"));
}

// Blocked-traffic event 2001 reaches the notifier through the events storage only when the agent
// runs. The popup has two pages: the first is captioned with the application, the second has an
// empty caption. Every page has a timeout of 7 s.
TEST_F(FirewallNotifierTest, BlockedTrafficShowsTheApplicationAndItsLinkOpensTheEvent) {
  agent::StoreBlockedTraffic(agent_, 2001, u"swarmshare.exe");
  agent_.RunUntilIdle();
  const agent::PopupView popup = Shown();
  ASSERT_EQ(popup.pages.size(), 2u);
  EXPECT_EQ(popup.pages[0].caption, u"swarmshare.exe");
  EXPECT_EQ(popup.pages[0].text, Text(601));
  EXPECT_EQ(popup.pages[1].text, Text(602));
  EXPECT_EQ(popup.pages[1].caption, u"");
  for (const auto& page : popup.pages) {
    EXPECT_EQ(page.title, Text(600));
    EXPECT_EQ(page.icon, u"qvui_icon_critical");
    EXPECT_EQ(page.timeout_s, 7u);
    // The pairs (short, details), then (details, details): the last one stays.
    EXPECT_EQ(page.compact, popup.pages[1].type);
    EXPECT_EQ(page.details, popup.pages[1].type);
  }
  // Event id 2001 is the one given to StoreBlockedTraffic above.
  ExpectLinkOpensEvent(2001, 5, 38);
}

// The port scan popup uses the warning icon, and both of its pages share the same title and
// caption.
TEST_F(FirewallNotifierTest, PortScansWarnAndTheirLinkOpensTheEvent) {
  agent::StorePortScan(agent_, 2002, "198.51.100.23");
  agent_.RunUntilIdle();
  const agent::PopupView popup = Shown();
  ASSERT_EQ(popup.pages.size(), 2u);
  EXPECT_EQ(popup.pages[0].text, Text(603));
  EXPECT_EQ(popup.pages[1].text, Text(604));
  for (const auto& page : popup.pages) {
    EXPECT_EQ(page.title, Text(605));
    EXPECT_EQ(page.caption, Text(606));
    EXPECT_EQ(page.icon, u"qvui_icon_warn");
  }
  // Clicking the link yields the first report, with popup code 37.
  EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 0);
  agent_.RunUntilIdle();
  ExpectInteracted(agent_.popup_results().Reports().at(0), 37);
}

// There are six events. Two are from another source or type, and four have payloads that cannot be
// read: empty, a corrupted root offset, only the first 12 bytes, and a corrupted port-scan
// payload. The log shows that a root failure was caught in the blocked-traffic handler and a
// verifier failure in the port-scan handler.
TEST_F(FirewallNotifierTest, EventsOfOtherSourcesOrTypesAndUnsoundPayloadsShowNothing) {
  test::LogCapture log;
  const std::vector<uint8_t> payload = agent::BlockedTrafficPayload(u"swarmshare.exe");
  const qv::Guid other = qv::Guid::Parse("{13377467-207B-8AC6-AD4C-A317CAC87626}");
  std::vector<uint8_t> corrupt = payload;
  corrupt[0] ^= 0x7F;  // the root offset points elsewhere
  const struct {
    qv::Guid source;
    qv::Guid type;
    std::vector<uint8_t> payload;
  } kCases[] = {
      {other, agent::kBlockedTrafficEventType, payload},
      {agent::kFirewallEventSource, other, payload},
      {agent::kFirewallEventSource, agent::kBlockedTrafficEventType, {}},
      {agent::kFirewallEventSource, agent::kBlockedTrafficEventType, corrupt},
      {agent::kFirewallEventSource, agent::kBlockedTrafficEventType, {payload.begin(), payload.begin() + 12}},
      {agent::kFirewallEventSource, agent::kPortScanEventType, corrupt},
  };
  // Ids start at 1 and increase, so no two stored events share an id.
  uint64_t id = 1;
  for (const auto& c : kCases) {
    agent::StoredEvent event;
    event.event_id = id++;
    event.source_id = c.source;
    event.type_id = c.type;
    event.payload_bytes = c.payload;
    fake<agent::EventsStorageFake>().Store(event, u"a test event");
  }
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  EXPECT_TRUE(log.Has("FirewallNotifier::on_blocked_traffic", "flatbuffers::GetRoot failed"));
  EXPECT_TRUE(log.Has("FirewallNotifier::on_port_blocked", "flatbuffers::Verifier failed"));
}

// The order matters: Stop, then UnInit, drops the storage observers and the channel listener.
// Release and reset come next, and the agent's Shutdown comes last, so its leak list covers the
// product's whole life.
TEST_F(FirewallNotifierTest, UnInitLetsGoOfTheStorageAndTheChannel) {
  EXPECT_GT(fake<agent::EventsStorageFake>().observer_count(), 0u);
  product_->Stop();
  product_->UnInit();
  EXPECT_EQ(fake<agent::EventsStorageFake>().observer_count(), 0u);
  // With the listener gone, Post collects no reply at all.
  EXPECT_THAT(agent::AskAlert(agent_, Connection("late")), IsEmpty()) << "nobody listens on the channel";
  product_->Release();
  product_.reset();
  const agent::ShutdownReport report = agent_.Shutdown();
  EXPECT_THAT(report.leaks, IsEmpty());
}

}  // namespace
