// The traffic-inspection service's popup requests on "cl.ignis.traffic.actions" become critical
// popups with the request's own title and text, shown even while the user is busy, but only when the
// request comes from the service and is meant for the session the agent runs in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/traffic.h"
#include "host/product_state.h"
#include "common/text_utils.h"
#include "platform/module.h"
#include "platform/process.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using ::testing::IsEmpty;

// Posts web-threat popup requests onto the agent's message bus and checks, through the popup
// counter and captured log lines, which requests end up shown. Each test builds a request either
// from agent::WebThreat via Post or as raw bus values, then runs the agent until idle before
// reading results. ShownCount adds up across posts within one test, so later checks compare
// against the running total. The constants name the callback and the trace texts it logs for a
// session mismatch and for a shown request.
constexpr const char* kCallback = "HttpNotifier::msgbusCallback";
constexpr const char* kOtherSession = "ignis.traffic.msgbus: !SESSION_ID. msg={'ignistraffic.msg-popup'}";
constexpr const char* kShownTrace = "[ brenwick.dll] ignis.traffic.msgbus: msg={'ignistraffic.msg-popup'}";

class HttpNotifierTest : public test::ProductTest {
 protected:
  // Running until idle right after posting makes the agent handle the request before the test
  // reads popups or the log.
  void Post(const agent::WebThreat& threat) {
    agent::PostWebThreat(agent_, threat);
    agent_.RunUntilIdle();
  }
};

TEST_F(HttpNotifierTest, TheRequestsTitleAndTextAreShown) {
  agent::WebThreat threat;
  threat.title = u"Gefährliche Website blockiert";
  // Mixing a URL with non-ASCII code points checks that the UTF-16 text reaches the page
  // unchanged.
  threat.text = u"http://malware.example/ \u65e5\u672c";
  // The capture starts before the post so it records the callback's trace for this request.
  test::LogCapture log;
  Post(threat);
  ASSERT_EQ(agent_.popups().ShownCount(), 1u);
  const agent::PopupView popup = Shown();
  ASSERT_EQ(popup.pages.size(), 1u);
  const agent::PopupPageView& page = popup.pages[0];
  EXPECT_EQ(page.title, threat.title);
  EXPECT_EQ(page.text, threat.text);
  // Caption, icon, timeout and handler do not come from the request, so they are compared with
  // fixed values.
  EXPECT_EQ(page.link_caption, Text(803));
  EXPECT_EQ(page.icon, u"qvui_icon_critical");
  EXPECT_EQ(page.timeout_s, 7u);
  EXPECT_TRUE(page.has_handler);
  EXPECT_TRUE(log.Has(kCallback, kShownTrace));
}

TEST_F(HttpNotifierTest, TheLinkOpensTheConsoleWithoutAnEvent) {
  Post(agent::WebThreat{});
  ExpectLinkOpensEvent(std::string(), 4, 34);
}

TEST_F(HttpNotifierTest, ShownWhileAProfileIsActive) {
  // The profile state change is processed before the request arrives, so the popup is checked
  // while that state is already in force.
  agent_.product_state().SetProfileState(kProfileStateActive);
  agent_.RunUntilIdle();
  Post(agent::WebThreat{});
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

TEST_F(HttpNotifierTest, RequestsThatAreNotShown) {
  // with starts from a default WebThreat and applies one change, so each case differs from a shown
  // request in exactly one field.
  const auto with = [](auto change) {
    agent::WebThreat threat;
    change(threat);
    return threat;
  };
  const struct {
    const char* name;
    agent::WebThreat threat;
    // The test expects the mismatch trace only for the three session cases; every other case is
    // rejected without it. The capitals, shorter-name and longer-name cases require exact,
    // case-sensitive matches rather than prefix matches.
    bool traced_other_session;
  } kCases[] = {
      {"another sender", with([](auto& t) { t.sender = "kelvane.dll2"; }), false},
      {"the sender in capitals", with([](auto& t) { t.sender = "KELVANE.DLL"; }), false},
      {"another method", with([](auto& t) { t.method = "ignistraffic.msg-popup2"; }), false},
      {"a shorter method", with([](auto& t) { t.method = "ignistraffic.msg-popu"; }), false},
      {"another embedded name", with([](auto& t) { t.payload_name = "ignistraffic.msg-popuq"; }), false},
      {"a longer embedded name", with([](auto& t) { t.payload_name = "ignistraffic.msg-popup\x01"; }), false},
      {"another signature", with([](auto& t) { t.signature = 0x9dddce5736084c02; }), false},
      {"another session", with([](auto& t) { t.session = 2; }), true},
      {"session 0", with([](auto& t) { t.session = 0; }), true},
      {"no session id", with([](auto& t) { t.session = std::nullopt; }), true},
  };
  // A fresh capture per case keeps an earlier case's trace from counting; no case shows, so the
  // count stays 0 throughout.
  for (const auto& c : kCases) {
    test::LogCapture log;
    Post(c.threat);
    EXPECT_EQ(agent_.popups().ShownCount(), 0u) << c.name;
    EXPECT_EQ(log.Has(kCallback, kOtherSession), c.traced_other_session) << c.name;
    EXPECT_FALSE(log.Has(kCallback, kShownTrace)) << c.name;
  }
}

TEST_F(HttpNotifierTest, ARequestWithoutAHeaderValueIsIgnored) {
  // Entry order matters: the loop below removes entries by index, and index 5 is message.pid.
  const agent::MessageBus::Values whole{{"module", std::string("ignis.traffic")},
                                        {"method", std::string("ignistraffic.msg-popup")},
                                        {"message.type", std::string("request")},
                                        {"sender", std::string("kelvane.dll")},
                                        {"destination", std::string("brenwick.dll")},
                                        {"message.pid", int32_t{7}},
                                        {"message.data", agent::WebPopupPayload(agent::WebThreat{})}};
  agent_.bus().Post(agent::kTrafficActionsChannel, whole);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 1u) << "the whole request shows";
  // With seven entries the condition allows left_out 0 to 5, so each entry from module through
  // message.pid is removed once, but message.data never is; the count staying at 1 means each
  // shortened request is ignored.
  for (size_t left_out = 0; left_out + 1 < whole.size(); ++left_out) {
    agent::MessageBus::Values values = whole;
    values.erase(values.begin() + static_cast<ptrdiff_t>(left_out));
    agent_.bus().Post(agent::kTrafficActionsChannel, values);
    agent_.RunUntilIdle();
    EXPECT_EQ(agent_.popups().ShownCount(), 1u) << "without " << whole[left_out].first;
  }
  agent::MessageBus::Values number_pid = whole;
  // Replacing the int32 pid with the string "7" makes the value the wrong type, and that request
  // is ignored as well.
  number_pid[5].second = std::string("7");
  agent_.bus().Post(agent::kTrafficActionsChannel, number_pid);
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 1u) << "a pid of another type";
}

TEST_F(HttpNotifierTest, AnUnreadableProcessSessionShowsTheRequestAnyway) {
  // Error code 5 is expected to reappear as getlasterror=5 in the trace; the popup is still shown
  // and no mismatch is logged.
  agent_.host_environment().sessions().MakeCurrentUnreadable(5);
  agent::WebThreat threat;
  threat.session = std::nullopt;
  test::LogCapture log;
  Post(threat);
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
  EXPECT_TRUE(log.Has(kCallback,
                      "ignis.traffic.msgbus: ProcessIdToSessionId failed. getlasterror=5. msg={'ignistraffic.msg-popup'}"));
  EXPECT_FALSE(log.Has(kCallback, kOtherSession));
}

TEST_F(HttpNotifierTest, TheSessionTheAgentRunsInDecides) {
  // With the agent in session 3, a request for session 1 is dropped and one for session 3 raises
  // the total to exactly 1.
  agent_.host_environment().sessions().SetCurrent(3);
  agent::WebThreat threat;
  threat.session = 1;
  Post(threat);
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  threat.session = 3;
  Post(threat);
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

TEST_F(HttpNotifierTest, ACutPayloadKeepsWhatWasRead) {
  agent::WebThreat threat;
  threat.title = u"Blocked";
  threat.text = u"";
  threat.session = std::nullopt;
  // As in the unreadable-session test, no session id plus a failing lookup lets the request
  // through, so only the truncated payload is under test.
  agent_.host_environment().sessions().MakeCurrentUnreadable(6);
  std::vector<uint8_t> payload = agent::WebPopupPayload(threat);
  payload.resize(payload.size() - 3);  // the text's count is cut: the title stays, the text is empty
  agent_.bus().Post(agent::kTrafficActionsChannel, {{"module", std::string("ignis.traffic")},
                                                    {"method", std::string("ignistraffic.msg-popup")},
                                                    {"message.type", std::string("request")},
                                                    {"sender", std::string("kelvane.dll")},
                                                    {"destination", std::string("brenwick.dll")},
                                                    {"message.pid", int32_t{7}},
                                                    {"message.data", payload}});
  agent_.RunUntilIdle();
  EXPECT_EQ(Shown().pages.at(0).title, u"Blocked");
  EXPECT_EQ(Shown().pages.at(0).text, u"");
}

// Captures the log from before the product starts.
class HttpNotifierStartTest : public HttpNotifierTest {
 protected:
  test::LogCapture log_;
};

TEST_F(HttpNotifierStartTest, TheClientIsNamedAfterTheHostProgramAndTheProcess) {
  uint32_t error = 0;
  const std::u16string program = platform::ExecutablePath(&error);
  ASSERT_FALSE(program.empty());
  // For example, a host at C:\dir\host.exe running as process 1234 gives "bus client
  // host.exe:1234".
  const std::string expected = "bus client " + agent::ToUtf8(std::u16string(common::FileNamePart(program))) + ":" +
                               std::to_string(platform::CurrentProcessId());
  EXPECT_TRUE(log_.Has("HttpNotifier::Init", expected));
  bool traced = false;
  for (const auto& line : log_.Lines()) {
    // rfind with position 0 is a prefix test: a line counts if it starts with the channel and pid,
    // whatever follows the closing brace.
    if (line.function == "HttpNotifier::Init" &&
        line.text.rfind("[ brenwick.dll ] ignis.traffic.msgbus: {cl.ignis.traffic.actions," +
                            std::to_string(platform::CurrentProcessId()) + "}",
                        0) == 0) {
      traced = true;
    }
  }
  EXPECT_TRUE(traced);
}

TEST_F(HttpNotifierTest, AfterUnInitARequestIsIgnored) {
  // Stop and UnInit both run before the post; the request is expected to show nothing after them.
  product_->Stop();
  product_->UnInit();
  Post(agent::WebThreat{});
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  // The product is released and dropped before Shutdown, and the report is then expected to list
  // no leaks or faults.
  product_->Release();
  product_.reset();
  const agent::ShutdownReport report = agent_.Shutdown();
  EXPECT_THAT(report.leaks, IsEmpty());
  EXPECT_THAT(report.faults, IsEmpty());
}

}  // namespace
