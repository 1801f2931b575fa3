// The online-banking notifier end to end: alerts from the agent's protection on the bus, the session
// check, the rules file, the popup and its buttons, the secure browser's starts (the stub's launch
// log) and the records the product answers with.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "agent/online_banking.h"
#include "common/product_info_binding.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"
#include "support/temp_folder.h"

namespace {

using agent::BankingAlert;
using agent::BankingRecord;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr int32_t kNotification = 6;
constexpr int32_t kDecision = 4;
constexpr const char* kWorker = "QelNotifier::_ShowAlertWorker";

// Builds the alert the tests vary. An ask_user of 1 makes the worker show the popup and wait for a
// button, and 0 makes it start the secure browser at once. Process id 4242 is what reappears as
// --opid and in the session log.
BankingAlert Alert(int32_t ask_user, const std::u16string& url = u"https://www2.examplebank.com/login") {
  BankingAlert alert;
  alert.ask_user = ask_user;
  alert.url = url;
  alert.user = u"alex";
  alert.process_id = 4242;
  alert.session = agent::HostSessions::kDefaultSession;
  return alert;
}

class QelNotifierTest : public test::ProductTest {
 protected:
  // Runs the agent until idle so the worker has handled the alert, then returns every record so
  // far. Records() is cumulative across Send calls, so the loops below track how many they have
  // already seen.
  std::vector<BankingRecord> Send(const BankingAlert& alert) {
    agent::SendBankingAlert(agent_, alert);
    agent_.RunUntilIdle();
    return agent_.online_banking().Records();
  }
  // The agent runs in this test process, so this id is the one in the record's source, in --ppid
  // and in the agent's popup result.
  static std::string ProcessId() { return std::to_string(platform::CurrentProcessId()); }
  // The result text of a popup the agent's process asked: its id and, where the system tells, the
  // process's creation time.
  static bool IsAgentResult(const std::u16string& result) {
    // regex_match must cover the whole text, so "qvagent:1234" and "qvagent:1234:987" pass while
    // "qvagent:1234:" or a trailing word fail.
    return std::regex_match(agent::ToUtf8(result), std::regex("qvagent:" + ProcessId() + "(:[0-9]+)?"));
  }
  agent::HostSessions& sessions() { return agent_.host_environment().sessions(); }

  // Constructed with the fixture, so it holds every line logged during the test.
  test::LogCapture log_;
};

TEST_F(QelNotifierTest, AnAlertThatAsksShowsThePopupAndIsAnsweredWithTheAgentsText) {
  const std::vector<BankingRecord> records = Send(Alert(1));
  // Exactly one record, the notification, because no button has been pressed yet and no decision
  // exists.
  ASSERT_THAT(records, SizeIs(1));
  EXPECT_EQ(records[0].encapsulated_type, kNotification);
  EXPECT_EQ(records[0].source, "online.banking.notificational(" + ProcessId() + ")");
  EXPECT_EQ(records[0].size, 4790u);
  EXPECT_EQ(records[0].url, u"https://www2.examplebank.com/login");
  EXPECT_EQ(records[0].user, u"alex");
  EXPECT_TRUE(IsAgentResult(records[0].result)) << agent::ToUtf8(records[0].result);

  // One page with two buttons, and the second button is the default.
  const agent::PopupView popup = Shown();
  ASSERT_THAT(popup.pages, SizeIs(1));
  EXPECT_EQ(popup.pages[0].title, Text(617));
  EXPECT_EQ(popup.pages[0].text, Text(618));
  EXPECT_EQ(popup.pages[0].icon, u"qvui_icon_informative");
  ASSERT_THAT(popup.pages[0].buttons, SizeIs(2));
  EXPECT_EQ(popup.pages[0].buttons[0].number, 1u);
  EXPECT_EQ(popup.pages[0].buttons[0].caption, Text(619));
  EXPECT_FALSE(popup.pages[0].buttons[0].is_default);
  EXPECT_EQ(popup.pages[0].buttons[1].number, 2u);
  EXPECT_EQ(popup.pages[0].buttons[1].caption, Text(620));
  EXPECT_TRUE(popup.pages[0].buttons[1].is_default);
  // Two lines are logged, arrival and then the askUser flag. In both, the logged domain leaves out
  // the host's first label ("www2.").
  EXPECT_TRUE(log_.Has(kWorker, "alert arrived with: user=alex url=[https://www2.examplebank.com/login] "
                                "domain=[examplebank.com]"));
  EXPECT_TRUE(log_.Has(kWorker, "arrived with: user=alex url=[https://www2.examplebank.com/login] "
                                "domain=[examplebank.com] askUser=yes"));
}

TEST_F(QelNotifierTest, ButtonOneStartsTheSecureBrowserAndSendsNoDecision) {
  // The space, the quote and the trailing " --auto" check quoting. They become %20 and &quot;
  // below, so "--auto" stays inside the url argument and never becomes a flag of its own.
  Send(Alert(1, u"https://bank.example/a b\" --auto"));
  EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, 1), 0);
  agent_.RunUntilIdle();
  // The start is read from the stub's launch log; the test waits for one entry instead of assuming
  // RunUntilIdle covered it.
  const auto launches = agent_.host_environment().WaitForLaunches(1);
  ASSERT_THAT(launches, SizeIs(1));
  EXPECT_EQ(launches[0].program, "QEL");
  // After a button press the order is program, url, ppid and then the alert type. An alert that
  // does not ask uses a different order (see the test below).
  EXPECT_THAT(launches[0].argv, ElementsAre(EndsWith("QEL.exe"),
                                            "--url=https://bank.example/a%20b&quot;%20--auto", "--ppid=" + ProcessId(),
                                            "--v-pp-type=alert"));
  // Button 1 adds no decision record, so only the Send's notification is there.
  EXPECT_THAT(agent_.online_banking().Records(), SizeIs(1)) << "only the notification";
  // One popup-result report marks the popup as interacted with.
  const auto reports = agent_.popup_results().Reports();
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].notifier_code, 12u);
  EXPECT_EQ(reports[0].popup_code, 22u);
  EXPECT_EQ(reports[0].result, u"interacted");
}

TEST_F(QelNotifierTest, TheOtherButtonsSendTheirDecisionAndAnEmptyNotification) {
  const struct {
    uint32_t button;
    int32_t decision;
  } kCases[] = {{2, 2}, {3, 3}, {0, 3}};
  size_t seen = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.button);
    Send(Alert(1, u"https://bank.example/"));
    EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, c.button), 0);
    agent_.RunUntilIdle();
    const std::vector<BankingRecord> records = agent_.online_banking().Records();
    // Each round adds three records: the Send's notification, then the decision and a second
    // notification after the click. seen carries the running total because Records() never resets.
    ASSERT_THAT(records, SizeIs(seen + 3));
    // The decision and its notification are two posts, which the bus may deliver in either order.
    const auto answered = std::span(records).subspan(seen + 1);
    const auto of_type = [&](int32_t type) {
      return std::find_if(answered.begin(), answered.end(),
                          [type](const BankingRecord& record) { return record.encapsulated_type == type; });
    };
    const auto decision = of_type(kDecision);
    const auto notification = of_type(kNotification);
    ASSERT_NE(decision, answered.end());
    ASSERT_NE(notification, answered.end());
    EXPECT_EQ(decision->size, 4744u);
    EXPECT_EQ(decision->decision, c.decision);
    EXPECT_EQ(decision->url, u"https://bank.example/");
    EXPECT_EQ(decision->user, u"alex");
    // The notification of a decision other than 1 carries no result.
    EXPECT_EQ(notification->url, u"https://bank.example/");
    EXPECT_EQ(notification->result, u"");
    // Moves the baseline past this round's three records before the next case.
    seen = records.size();
  }
  // No button in these cases starts the secure browser.
  EXPECT_THAT(agent_.host_environment().Launches(), IsEmpty());
}

TEST_F(QelNotifierTest, AnAlertThatDoesNotAskStartsTheSecureBrowserAtOnce) {
  // The url holds a space and quotes, and the application is a full path with spaces, to check how
  // each flag is escaped or shortened.
  BankingAlert alert = Alert(0, u"https://bank.example/pay now?\"x\"");
  alert.application = u"C:\\Programs\\My Browser\\browser.exe";
  alert.referrer = u"https://news.example/a b";
  alert.creation_time = 133000000000000000ll;
  // The input desktop's name goes into --dk, escaped like the url.
  sessions().SetInputDesktop(u"Input Desk");
  const std::vector<BankingRecord> records = Send(alert);
  const auto launches = agent_.host_environment().WaitForLaunches(1);
  ASSERT_THAT(launches, SizeIs(1));
  EXPECT_EQ(launches[0].program, "QEL");
  // Without a popup, --ppid comes before --url and --auto is added. --oapp keeps only the file
  // name of the application path, and --crtm is the creation time as written.
  EXPECT_THAT(launches[0].argv,
              ElementsAre(EndsWith("QEL.exe"), "--ppid=" + ProcessId(),
                          "--url=https://bank.example/pay%20now?&quot;x&quot;", "--auto",
                          "--opid=4242", "--oapp=browser.exe", "--oref=https://news.example/a%20b",
                          "--dk=Input%20Desk", "--crtm=133000000000000000"));
  ASSERT_THAT(records, SizeIs(1));
  // The single notification carries this result instead of the agent's text.
  EXPECT_EQ(records[0].result, u"tressol:-2");
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
}

TEST_F(QelNotifierTest, TheAlertsDesktopStaysWhenNoDesktopReceivesInput) {
  // An empty url and process id -1 leave out --url and --opid. No application, referrer or
  // creation time is set, so those flags are absent too.
  BankingAlert alert = Alert(0, u"");
  alert.process_id = -1;
  alert.desktop = u"Alert Desk";
  // With no input desktop named, --dk falls back to the alert's own desktop.
  sessions().SetInputDesktop(u"");
  Send(alert);
  const auto launches = agent_.host_environment().WaitForLaunches(1);
  ASSERT_THAT(launches, SizeIs(1));
  EXPECT_THAT(launches[0].argv,
              ElementsAre(EndsWith("QEL.exe"), "--ppid=" + ProcessId(), "--auto", "--dk=Alert%20Desk"));
}

TEST_F(QelNotifierTest, TheSessionDecidesWhetherTheAlertIsHandled) {
  const struct {
    const char* what;
    uint32_t event_session;
    std::optional<uint32_t> unreadable;  // the agent's session cannot be read, with this error
    bool shown;
    const char* log;
  } kCases[] = {
      {"same session", 1, std::nullopt, true, "event session (1) == agent session (1)"},
      {"unknown session", 0xFFFFFFFF, std::nullopt, true,
       "eventSessionID == 0xFFFFFFFF - cannot determine session match. assume match."},
      {"another session", 2, std::nullopt, false, "event is *not* for this session. skip."},
      {"agent's session unreadable", 2, 5, true, nullptr},
  };
  size_t records_seen = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Set only for the last case. Nothing resets it, which is why the table's order matters.
    if (c.unreadable) sessions().MakeCurrentUnreadable(*c.unreadable);
    const size_t shown_before = agent_.popups().ShownCount();
    BankingAlert alert = Alert(1);
    alert.session = c.event_session;
    const std::vector<BankingRecord> records = Send(alert);
    // Even a skipped alert yields one notification record.
    ASSERT_THAT(records, SizeIs(records_seen + 1)) << "one notification whatever the session";
    EXPECT_EQ(agent_.popups().ShownCount(), shown_before + (c.shown ? 1 : 0));
    if (c.shown) {
      EXPECT_TRUE(IsAgentResult(records.back().result));
    } else {
      // A skipped alert's notification has an empty result.
      EXPECT_EQ(records.back().result, u"");
    }
    if (c.log != nullptr) {
      EXPECT_TRUE(log_.Has(kWorker, c.log)) << c.log;
    }
    records_seen = records.size();
  }
  // Logged by the last case, after the agent's session could not be read.
  EXPECT_TRUE(log_.Has(kWorker, "ProcessIdToSessionId on agent PID=" + ProcessId() + " failed"));
  // The unknown session 0xFFFFFFFF, read as a signed 32-bit value, prints as -1.
  EXPECT_TRUE(log_.Has(kWorker, "originating PID=4242 is in session -1")) << "logged as a Windows long";
  // Every alert here asks the user and no button is pressed, so nothing starts.
  EXPECT_THAT(agent_.host_environment().Launches(), IsEmpty());
}

TEST_F(QelNotifierTest, ForeignAndMalformedMessagesAreIgnored) {
  using namespace msgbus::keys;
  // Serialized once. Each bad message below is the full valid message with a single key removed or
  // replaced.
  const std::vector<uint8_t> data = agent::SerializeBankingAlert(Alert(1));
  const auto without = [&](const std::string& key) {
    agent::MessageBus::Values values = agent::BankingAlertMessage(data);
    // Removes every entry with that key, not just the first.
    std::erase_if(values, [&](const auto& value) { return value.first == key; });
    return values;
  };
  const auto with = [&](const std::string& key, agent::MessageBus::Value value) {
    agent::MessageBus::Values values = without(key);
    // The old entry is gone before the new one is appended, so each message has exactly one value
    // for the key.
    values.emplace_back(key, std::move(value));
    return values;
  };
  std::vector<uint8_t> refused = data;
  refused[4 + 3] |= 0x80;  // the url's count
  // The nine messages are a missing or wrong module, a wrong method, a missing source, a missing
  // or other banking type, a missing or replaced encapsulated type, and refused data; the callback
  // drops every one.
  const std::vector<agent::MessageBus::Values> kMessages = {
      without(kModule),
      with(kModule, std::string("online.bankings")),
      with(kMethod, std::string("other")),
      without(kSource),
      without(kOnlineBankingType),
      with(kOnlineBankingType, std::string("1")),  // of another type
      without(kOnlineBankingEncapType),
      with(kOnlineBankingEncapType, 6),
      with(kOnlineBankingData, refused),
  };
  // All are posted before a single RunUntilIdle, so the check below covers the whole batch.
  for (const auto& message : kMessages) agent_.bus().Post(agent::kOnlineBankingChannel, message);
  agent_.RunUntilIdle();
  EXPECT_THAT(agent_.online_banking().Records(), IsEmpty());
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  // Only the refused data leaves this line; the other messages are dropped without it being
  // checked here.
  EXPECT_TRUE(log_.Has("QelNotifier::qelmsgbusCallback", "Invalid alert data: a string count out of range, err: 87"));
  // Without data the alert is all empty: it is handled all the same.
  agent_.bus().Post(agent::kOnlineBankingChannel, without(kOnlineBankingData));
  agent_.RunUntilIdle();
  // The one record is the notification of the empty alert.
  EXPECT_THAT(agent_.online_banking().Records(), SizeIs(1));
}

TEST_F(QelNotifierTest, ALongUrlIsCutInTheRecords) {
  // 21 characters of prefix plus 3000 make 3021; every record keeps the first 2084.
  const std::u16string url = u"https://bank.example/" + std::u16string(3000, u'p');
  Send(Alert(1, url));
  EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, 2), 0);
  agent_.RunUntilIdle();
  const std::vector<BankingRecord> records = agent_.online_banking().Records();
  // The notification from Send plus the decision and notification after button 2.
  ASSERT_THAT(records, SizeIs(3));
  for (const BankingRecord& record : records) EXPECT_EQ(record.url, url.substr(0, 2084));
}

// The rules file lies where the product-information text 400 says the product is installed.
class QelRulesTest : public QelNotifierTest {
 protected:
  // The rules file and the product-folder text are put in place first, and the base SetUp runs
  // last.
  void SetUp() override {
    std::filesystem::create_directories(folder_ / "settings");
    // The first rule lists two domains separated by a space and matches by containment. The second
    // matches a referrer by equality.
    std::ofstream(folder_ / "settings" / "tressol.restrictions.xml") << R"(<restrictions>
  <alert-rules><skipped-domains>
    <rule domain="partner.example examplebank.com" op="contains"/>
    <rule type="referrer" domain="intranet.example" op="eq"/>
  </skipped-domains></alert-rules>
</restrictions>)";
    agent_.SetProductText(common::kTextProductFolder, common::kSectionDesktop,
                          agent::FromUtf8(folder_.path().string()) + platform::kPathSeparator);
    QelNotifierTest::SetUp();
  }

  // Holds the rules file for the test.
  test::TempFolder folder_;
};

TEST_F(QelRulesTest, ASiteARuleExemptsIsAnsweredEmptyAndNothingElseHappens) {
  BankingAlert by_referrer = Alert(0, u"https://other.example/");
  by_referrer.referrer = u"https://www.intranet.example/portal";
  // These cover an asking alert whose host contains a listed domain, a non-asking alert with a
  // scheme-less url containing the other listed domain, and the referrer case.
  const BankingAlert kExempt[] = {Alert(1, u"https://www2.examplebank.com/login"), Alert(0, u"partner.example/x"),
                                  by_referrer};
  for (const BankingAlert& alert : kExempt) {
    const std::vector<BankingRecord> records = Send(alert);
    ASSERT_FALSE(records.empty());
    // Each exempt alert gets exactly one notification with an empty result, with no popup and no
    // launch.
    EXPECT_EQ(records.back().result, u"") << agent::ToUtf8(alert.url);
  }
  EXPECT_THAT(agent_.online_banking().Records(), SizeIs(3));
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  EXPECT_THAT(agent_.host_environment().Launches(), IsEmpty());
  // The logged referrer is empty for the scheme-less case.
  EXPECT_TRUE(log_.Has(kWorker, "Alert url=partner.example/x and referrer= matches: skip processing."));
  // A site no rule names is handled.
  Send(Alert(1, u"https://bank.example/"));
  // The unlisted site raises the first popup of the test.
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

}  // namespace
