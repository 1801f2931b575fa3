// Infected items the traffic scanner finds in mail become two-state critical popups, shown even while
// the user is busy, whose link opens the console on the scanner's event; records it cannot read are
// logged and dropped.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/ignis_traffic_fake.h"
#include "agent/traffic.h"
#include "host/product_state.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

// Every log check in this file looks for lines logged under this function name, and
// OtherMessagesAreIgnoredSilently requires that no captured line carries it.
constexpr const char* kOnMessage = "MailScanNotifier::OnIgnisTrafficMessage";

class MailScanNotifierTest : public test::ProductTest {
 protected:
  // Only the event id and source are set, and the other fields keep InfectedMail's defaults; the
  // default source 1 is the one traced as POP3.
  agent::InfectedMail Mail(std::u16string event_id, uint32_t source = 1) {
    agent::InfectedMail mail;
    mail.event_id = std::move(event_id);
    mail.source = source;
    return mail;
  }
  void Report(const agent::InfectedMail& mail) {
    // Running the agent until idle lets the notifier handle the message before the test reads
    // popups or the log.
    agent::ReportInfectedMail(agent_, mail);
    agent_.RunUntilIdle();
  }
};

TEST_F(MailScanNotifierTest, POP3AndSMTPShowTheTwoStatePopup) {
  const struct {
    uint32_t source;
    const char* trace;
  } kCases[] = {{1, "EmailVirusinfo::Source::POP3"}, {2, "EmailVirusinfo::Source::SMTP"}};
  for (const auto& c : kCases) {
    test::LogCapture log;
    // The count is taken before each report because popups from earlier loop passes stay counted,
    // and each case must add exactly one.
    const size_t before = agent_.popups().ShownCount();
    Report(Mail(u"77", c.source));
    ASSERT_EQ(agent_.popups().ShownCount(), before + 1) << c.trace;
    EXPECT_TRUE(log.Has(kOnMessage, c.trace));
    const agent::PopupView popup = Shown();
    ASSERT_EQ(popup.pages.size(), 2u);
    // Both pages share title 702, link caption 703, the critical icon, a 7-second timeout and a
    // handler; only the text differs: 700 on the first page, 701 on the second.
    for (size_t i = 0; i < 2; ++i) {
      const agent::PopupPageView& page = popup.pages[i];
      EXPECT_EQ(page.title, Text(702));
      EXPECT_EQ(page.text, Text(i == 0 ? 700 : 701));
      EXPECT_EQ(page.link_caption, Text(703));
      EXPECT_EQ(page.icon, u"qvui_icon_critical");
      EXPECT_EQ(page.timeout_s, 7u);
      EXPECT_TRUE(page.has_handler);
    }
    // The first page carries the popup's own type and the second a different one, and that second
    // type is what the first page's compact and details fields hold.
    EXPECT_EQ(popup.pages[0].type, popup.type);
    EXPECT_NE(popup.pages[1].type, popup.type);
    // The last pair set on each page is (details, details).
    EXPECT_EQ(popup.pages[0].compact, popup.pages[1].type);
    EXPECT_EQ(popup.pages[0].details, popup.pages[1].type);
  }
}

TEST_F(MailScanNotifierTest, TheLinkOpensTheConsoleOnTheRecordsEvent) {
  Report(Mail(u"{5B1C-e77}"));
  // The id's braces and hyphen are expected to reach the console unchanged.
  ExpectLinkOpensEvent("{5B1C-e77}", 1, 60);
}

TEST_F(MailScanNotifierTest, ShownWhileAProfileIsActive) {
  // The profile state is set and left to settle before the report, so the popup is shown while a
  // profile is active.
  agent_.product_state().SetProfileState(kProfileStateActive);
  agent_.RunUntilIdle();
  Report(Mail(u"5"));
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

TEST_F(MailScanNotifierTest, RecordsThatAreNotShown) {
  const auto version = [&](uint32_t v) {
    agent::InfectedMail mail = Mail(u"1");
    mail.version = v;
    return mail;
  };
  agent::InfectedMail cut_in_source = Mail(u"1");
  // cut counts bytes dropped from the end, so 6 bytes remain; that is the size the expected line
  // reports.
  cut_in_source.cut = agent::EmailRecord(cut_in_source).size() - 6;  // version and half the source
  struct {
    const char* name;
    agent::InfectedMail mail;
    std::string line;  // what the notifier logs instead
  } cases[] = {
      {"version 2", version(2), "invalide data size = 4, expected vaild data "},
      {"version 0", version(0), "invalide data size = 4, expected vaild data "},
      {"source cut", cut_in_source, "invalide data size = 6, expected vaild data "},
      {"source 3", Mail(u"1", 3), "VirusFound source=3"},
      {"source 0", Mail(u"1", 0), "invalide data size = " + std::to_string(agent::EmailRecord(Mail(u"1", 0)).size()) +
                                      ", expected vaild data "},
  };
  for (auto& c : cases) {
    // For versions 2 and 0 this keeps 4 bytes, which gives "data size = 4". The other three cases
    // are version 1 and keep their own cut. Source 3 reaches the source check and logs VirusFound,
    // while source 0 is logged as a bad size with the whole record's length.
    if (c.mail.version != 1) c.mail.cut = agent::EmailRecord(c.mail).size() - 4;  // the version alone
    // The capture is made fresh for each case, so Has sees only that report's lines.
    test::LogCapture log;
    Report(c.mail);
    EXPECT_EQ(agent_.popups().ShownCount(), 0u) << c.name;
    EXPECT_TRUE(log.Has(kOnMessage, c.line)) << c.name;
    // No case gets as far as tracing a source.
    EXPECT_FALSE(log.Has(kOnMessage, "EmailVirusinfo::Source::POP3")) << c.name;
  }
}

TEST_F(MailScanNotifierTest, ACutRecordStillShowsOnceVersionAndSourceAreRead) {
  agent::InfectedMail mail = Mail(u"12345");
  const size_t whole = agent::EmailRecord(mail).size();
  // Cut inside the first string, inside the event id, inside the numbers: the popup shows; the event
  // id is empty unless it was read whole.
  const struct {
    // keep is the number of bytes left. 8 covers the version and source, the least that still
    // shows a popup, while 6 fails in RecordsThatAreNotShown.
    size_t keep;
    std::string link_event;
  } kCases[] = {{8, ""}, {9, ""}, {whole - 16 - 3, ""}, {whole - 16 - 1, ""}, {whole - 16, "12345"}, {whole - 1, "12345"}};
  // Launches pile up over the loop, so each click must raise the total by exactly one.
  size_t clicked = 0;
  for (const auto& c : kCases) {
    // The same mail is reused and only its cut changes between passes.
    mail.cut = whole - c.keep;
    Report(mail);
    ASSERT_EQ(Shown().pages.size(), 2u) << c.keep;
    EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 0);
    agent_.RunUntilIdle();
    const auto launches = agent_.host_environment().WaitForLaunches(++clicked);
    ASSERT_EQ(launches.size(), clicked);
    // The console gets the id as far as it was read, so a cut id gives an empty "selectevent:".
    EXPECT_THAT(launches.back().argv, ::testing::ElementsAre("source:popup", "selectevent:" + c.link_event)) << c.keep;
  }
}

TEST_F(MailScanNotifierTest, OtherMessagesAreIgnoredSilently) {
  // A longer method name ("item2") and a shorter one ("ite") both fail to match, so the method
  // must match in full, not by prefix.
  agent::InfectedMail other_method = Mail(u"1");
  other_method.method = "email_infected_item2";
  agent::InfectedMail prefix = Mail(u"1");
  prefix.method = "email_infected_ite";
  test::LogCapture log;
  agent::ReportInfectedMail(agent_, other_method);
  agent::ReportInfectedMail(agent_, prefix);
  // The module name is longer than the one listened for, though the method and record are valid.
  agent::ReportTrafficMessage(agent_, {{"module", std::string("ignis.traffic.other")},
                                       {"method", std::string("email_infected_item")},
                                       {"data", agent::EmailRecord(Mail(u"1"))}},
                              u"another module");
  // This message has no module at all.
  agent::ReportTrafficMessage(agent_, {{"method", std::string("email_infected_item")}}, u"no module");
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  for (const auto& line : log.Lines()) EXPECT_NE(line.function, kOnMessage) << line.text;
}

TEST_F(MailScanNotifierTest, AMessageWithoutDataIsLogged) {
  const struct {
    const char* name;
    // An absent value, an empty byte vector, a string of hex digits and a number all count as no
    // data.
    std::optional<agent::MessageBus::Value> data;
  } kCases[] = {{"absent", std::nullopt},
                {"empty", std::vector<uint8_t>()},
                {"a string", std::string("01000000")},
                {"a number", int32_t{1}}};
  for (const auto& c : kCases) {
    agent::MessageBus::Values values{{"module", std::string("ignis.traffic")},
                                     {"method", std::string("email_infected_item")}};
    if (c.data) values.emplace_back("data", *c.data);
    test::LogCapture log;
    agent::ReportTrafficMessage(agent_, values, u"a test message");
    agent_.RunUntilIdle();
    // The method trace appears alongside "no data", so the module and method are accepted before
    // the data is examined.
    EXPECT_TRUE(log.Has(kOnMessage, "OnIgnisTrafficMessage email_infected_item")) << c.name;
    EXPECT_TRUE(log.Has(kOnMessage, "message has no data")) << c.name;
  }
  // This is checked once after the loop because no case adds a popup.
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
}

TEST_F(MailScanNotifierTest, ARefusedHandleShowsNothing) {
  // While the handle is refused nothing is shown, and the first report is not retried later: the
  // count reaches 1, not 2, once the second report goes through.
  agent_.popups().RefuseMakeUnique(true);
  Report(Mail(u"1"));
  agent_.popups().RefuseMakeUnique(false);
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  Report(Mail(u"2"));
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

TEST_F(MailScanNotifierTest, StopRemovesTheListener) {
  // Start leaves one listener. Stop followed by UnInit removes it, so later reports reach nothing
  // and shutdown finds no leaks.
  EXPECT_EQ(fake<agent::IgnisTrafficFake>().listener_count(), 1u);
  product_->Stop();
  product_->UnInit();
  EXPECT_EQ(fake<agent::IgnisTrafficFake>().listener_count(), 0u);
  Report(Mail(u"1"));
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  product_->Release();
  product_.reset();
  const agent::ShutdownReport report = agent_.Shutdown();
  EXPECT_THAT(report.leaks, ::testing::IsEmpty());
}

}  // namespace
