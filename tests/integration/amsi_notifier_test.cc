// Scripts and macros the script scanning blocked become critical popups, shown even while the user
// is busy, whose link opens the console on the event.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/events_storage_fake.h"
#include "agent/scans.h"
#include "common/text_utils.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using agent::ScriptKind;

// The fixture compares each popup with the product's own string resources, so a test checks the
// substitution and not fixed wording.
class AmsiNotifierTest : public test::ProductTest {
 protected:
  // String 1001 with `name` as its argument.
  std::u16string DetectionText(std::u16string_view name) { return common::ReplaceAll(Text(1001), u"%s", name); }

  // Writes a raw event into the fake events storage, so a test can choose the source, type and
  // payload bytes separately, including combinations the notifier must turn away, which
  // StoreScriptDetection would not build.
  void StoreEvent(uint64_t id, const qv::Guid& source, const qv::Guid& type, std::vector<uint8_t> payload) {
    agent::StoredEvent event;
    event.event_id = id;
    event.source_id = source;
    event.type_id = type;
    event.payload_bytes = std::move(payload);
    fake<agent::EventsStorageFake>().Store(event, u"a test event");
  }
};

// PowerShell names pass through unchanged, full paths included; Office macro names are cut after
// the last separator of either kind, so "//server/share/budget.xlsm" becomes "budget.xlsm" and a
// bare "report.xlsm" stays as it is.
TEST_F(AmsiNotifierTest, PowerShellShowsTheNameAsItIsAndOfficeOnlyTheFileName) {
  const struct {
    ScriptKind kind;
    std::u16string name;
    std::u16string shown;
  } kCases[] = {
      {ScriptKind::kPowerShell, u"Invoke-Payload.ps1", u"Invoke-Payload.ps1"},
      {ScriptKind::kPowerShell, u"C:\\Users\\ana\\Downloads\\setup.ps1", u"C:\\Users\\ana\\Downloads\\setup.ps1"},
      {ScriptKind::kOfficeMacro, u"C:\\Users\\ana\\Documents\\Invoice 2026.docm", u"Invoice 2026.docm"},
      {ScriptKind::kOfficeMacro, u"//server/share/budget.xlsm", u"budget.xlsm"},
      {ScriptKind::kOfficeMacro, u"report.xlsm", u"report.xlsm"},
  };
  // Pre-incremented in the loop, so the five cases store events 501 to 505, each with its own id.
  uint64_t id = 500;
  for (const auto& c : kCases) {
    agent::StoreScriptDetection(agent_, ++id, c.kind, c.name);
    // The stored event is handled only when the agent runs, so the popup exists only after this
    // call.
    agent_.RunUntilIdle();
    const agent::PopupView popup = Shown();
    ASSERT_EQ(popup.pages.size(), 1u);
    const agent::PopupPageView& page = popup.pages[0];
    // The streamed original name shows which case failed.
    EXPECT_EQ(page.text, DetectionText(c.shown)) << agent::ToUtf8(c.name);
    EXPECT_EQ(page.title, Text(1000));
    EXPECT_EQ(page.icon, u"qvui_icon_critical");
    EXPECT_EQ(page.link_caption, Text(914));
    EXPECT_EQ(page.timeout_s, 5u);
    EXPECT_TRUE(page.has_handler);
  }
  // One popup per case, five in all: no detection here suppresses another.
  EXPECT_EQ(agent_.popups().ShownCount(), std::size(kCases));
}

TEST_F(AmsiNotifierTest, TheLinkOpensTheConsoleOnTheEvent) {
  // The largest uint64_t value, 2^64 − 1, shows that the id reaches the link without being cut to
  // a narrower type.
  agent::StoreScriptDetection(agent_, 18446744073709551615u, ScriptKind::kPowerShell, u"a.ps1");
  agent_.RunUntilIdle();
  ExpectLinkOpensEvent(18446744073709551615u, 1, 51);
}

TEST_F(AmsiNotifierTest, ShownWhileAProfileIsActive) {
  // The profile state is applied before the detection arrives, so the notifier already sees it
  // when the event comes.
  agent_.product_state().SetProfileState(kProfileStateActive);
  agent_.RunUntilIdle();
  agent::StoreScriptDetection(agent_, 1, ScriptKind::kOfficeMacro, u"C:\\a\\b.docm");
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

// Events 1 and 2 differ from a sound detection only in source or type; 3 has no payload; 4 and 5
// have payloads the flatbuffers verifier rejects.
TEST_F(AmsiNotifierTest, OtherSourcesTypesAndUnsoundPayloadsShowNothing) {
  test::LogCapture log;
  const std::vector<uint8_t> payload = agent::ScriptDetectionPayload(u"a.ps1");
  std::vector<uint8_t> corrupt = payload;
  // A flatbuffers root offset is a 32-bit little-endian value at the start of the buffer, so byte
  // 3 is its high byte, and the offset becomes at least 0x7F000000 = 2,130,706,432.
  corrupt[3] = 0x7F;  // the root offset points far outside the buffer
  StoreEvent(1, agent::kFileScanEventSource, agent::kPowerShellDetectionEventType, payload);
  StoreEvent(2, agent::kScriptScanEventSource, agent::kFileDetectionEventType, payload);
  StoreEvent(3, agent::kScriptScanEventSource, agent::kPowerShellDetectionEventType, {});
  StoreEvent(4, agent::kScriptScanEventSource, agent::kOfficeDetectionEventType, corrupt);
  // The sound payload with its last 8 bytes dropped.
  StoreEvent(5, agent::kScriptScanEventSource, agent::kOfficeDetectionEventType, {payload.begin(), payload.end() - 8});
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  // Only two log lines are checked: the empty payload is logged by the PowerShell handler, and the
  // verifier failure by the Office handler.
  EXPECT_TRUE(log.Has("AmsiNotifier::on_powershell_detection_event", "The event has no payload"));
  EXPECT_TRUE(log.Has("AmsiNotifier::on_office_detection_event", "flatbuffers::Verifier failed"));
}

TEST_F(AmsiNotifierTest, APayloadWithoutTheObjectsNameShowsAnEmptyName) {
  // The payload is built without the name field; the popup still shows, with %s replaced by an
  // empty string.
  StoreEvent(7, agent::kScriptScanEventSource, agent::kPowerShellDetectionEventType,
             agent::ScriptDetectionPayload(std::nullopt));
  agent_.RunUntilIdle();
  EXPECT_EQ(Shown().pages.at(0).text, DetectionText(u""));
}

TEST_F(AmsiNotifierTest, ARefusedHandleIsLogged) {
  test::LogCapture log;
  // Popup creation is refused for this one detection and allowed again before the checks, so only
  // that detection meets the refusal.
  agent_.popups().RefuseMakeUnique(true);
  agent::StoreScriptDetection(agent_, 1, ScriptKind::kPowerShell, u"a.ps1");
  agent_.RunUntilIdle();
  agent_.popups().RefuseMakeUnique(false);
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  EXPECT_TRUE(log.Has("AmsiPopups::show", "popup::MakeUnique failed"));
}

}  // namespace
