// The real-time scan's events become linked short and details popups whose link opens the console
// on the event; each kind keeps its own behaviour while the user is busy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "agent/components/events_storage_fake.h"
#include "agent/scans.h"
#include "common/text_utils.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using Store = std::function<void(agent::Agent&, uint64_t event_id)>;

// Builds a stored event from an id, source, type and payload and hands it to the fake event
// storage, which raises the popups under test.
void StoreEvent(agent::Agent& agent, uint64_t id, const qv::Guid& source, const qv::Guid& type,
                std::vector<uint8_t> payload) {
  agent::StoredEvent event;
  event.event_id = id;
  event.source_id = source;
  event.type_id = type;
  event.payload_bytes = std::move(payload);
  agent.fake<agent::EventsStorageFake>().Store(event, u"a test event");
}

// A process_stopped of 1 gives the three-page A1 popup. A value of 0, no value, or no payload at
// all gives the two-page A2 popup.
Store FileDetection(std::optional<uint32_t> process_stopped) {
  return [=](agent::Agent& agent, uint64_t id) {
    StoreEvent(agent, id, agent::kFileScanEventSource, agent::kFileDetectionEventType,
               agent::FileDetectionPayload(u"C:\\Users\\ana\\Downloads\\invoice.exe", process_stopped));
  };
}

Store CleaningEvent(const qv::Guid& type, std::vector<uint8_t> payload = {}) {
  // The payload is captured by copy, so each call stores the same bytes.
  return [=](agent::Agent& agent, uint64_t id) { StoreEvent(agent, id, agent::kCleaningEventSource, type, payload); };
}

const Store kUnwanted = [](agent::Agent& agent, uint64_t id) {
  agent::StoreUnwantedApplication(agent, id, u"Toolbar Deluxe");
};

// What one page shows: its title and text by string number (188 with the application's name put
// in), and which page of the popup the last type pair named as details.
struct PageCase {
  uint32_t title;
  uint32_t text;
  // The index into popup.pages whose type this page's details must equal.
  size_t details_page;
};

struct KindCase {
  const char* kind;
  Store store;
  std::vector<PageCase> pages;
  uint32_t popup_code;  // the handle's own page
};

// Each kind is built from its store function, its expected pages and its popup code. For example,
// B2's three pages all name page 2, the last, as details, while two-page kinds name page 1.
const KindCase kKinds[] = {
    {"B1", CleaningEvent(agent::kFileCleanedEventType), {{181, 182, 1}, {181, 183, 1}}, 34},
    {"B2", CleaningEvent(agent::kRestartNeededEventType), {{184, 185, 2}, {184, 186, 2}, {181, 183, 2}}, 61},
    {"B3", kUnwanted, {{187, 188, 1}, {187, 189, 1}}, 39},
    {"A1", FileDetection(1), {{190, 191, 2}, {190, 192, 2}, {193, 195, 2}}, 85},
    {"A2 with field 4 zero", FileDetection(0), {{193, 194, 1}, {193, 195, 1}}, 36},
    {"A2 without field 4", FileDetection(std::nullopt), {{193, 194, 1}, {193, 195, 1}}, 36},
    {"A2 without payload",
     [](agent::Agent& agent, uint64_t id) {
       StoreEvent(agent, id, agent::kFileScanEventSource, agent::kFileDetectionEventType, {});
     },
     {{193, 194, 1}, {193, 195, 1}},
     36},
};

// Prints only the kind, so gtest messages stay short.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

class VShieldKindTest : public test::ProductTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(VShieldKindTest, FillsItsPagesAndItsLinkOpensTheEvent) {
  const KindCase& c = GetParam();
  // 4242 is the event id the link must open.
  c.store(agent_, 4242);
  agent_.RunUntilIdle();
  const agent::PopupView popup = Shown();
  ASSERT_EQ(popup.pages.size(), c.pages.size());
  for (size_t i = 0; i < c.pages.size(); ++i) {
    const agent::PopupPageView& page = popup.pages[i];
    EXPECT_EQ(page.title, Text(c.pages[i].title)) << "page " << i;
    const std::u16string text = Text(c.pages[i].text);
    // Only text 188 has a name put in; every other text must match the string as it stands.
    EXPECT_EQ(page.text, c.pages[i].text == 188 ? common::ReplaceAll(text, u"{0}", u"Toolbar Deluxe") : text)
        << "page " << i;
    // Details points at a page's type, not its number.
    EXPECT_EQ(page.details, popup.pages[c.pages[i].details_page].type) << "page " << i;
    EXPECT_EQ(page.icon, u"qvui_icon_critical");
    EXPECT_EQ(page.link_caption, Text(180));
    EXPECT_EQ(page.timeout_s, 30u);
    EXPECT_TRUE(page.has_handler);
  }
  // The popup's type is that of its first page.
  EXPECT_EQ(popup.pages[0].type, popup.type) << "the first page is the handle's own";
  ExpectLinkOpensEvent(4242, 1, c.popup_code);
}

INSTANTIATE_TEST_SUITE_P(EachKind, VShieldKindTest, ::testing::ValuesIn(kKinds), [](const auto& info) {
  std::string name = info.param.kind;
  // gtest names allow only letters, digits and underscores, so "A2 with field 4 zero" becomes
  // "A2_with_field_4_zero".
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

class VShieldNotifierTest : public test::ProductTest {};

TEST_F(VShieldNotifierTest, OnlyTheShortFormOfAnUnwantedApplicationNamesIt) {
  // The name itself contains "{0}". The expected text holds it literally, so the name is put in
  // once and never expanded again.
  agent::StoreUnwantedApplication(agent_, 9, u"{0} Toolbar");
  agent_.RunUntilIdle();
  const agent::PopupView popup = Shown();
  ASSERT_EQ(popup.pages.size(), 2u);
  EXPECT_EQ(popup.pages[0].text, common::ReplaceAll(Text(188), u"{0}", u"{0} Toolbar"));
  EXPECT_EQ(popup.pages[1].text, Text(189));
  // The details page does not name the application at all.
  EXPECT_EQ(popup.pages[1].text.find(u"Toolbar"), std::u16string::npos);
}

TEST_F(VShieldNotifierTest, WhileBusyOnlyUnwantedApplicationsWaitTheOthersAreDiscarded) {
  // While the profile is active, all seven kinds are stored with ids 1 to 7 and none is shown.
  agent_.product_state().SetProfileState(kProfileStateActive);
  agent_.RunUntilIdle();
  uint64_t id = 1;
  for (const KindCase& c : kKinds) c.store(agent_, id++);
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  agent_.product_state().SetProfileState(kProfileStateInactive);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 1u);
  // After the profile turns inactive, only the unwanted application's popup (title 187) appears;
  // the rest were dropped.
  EXPECT_EQ(Shown().pages.at(0).title, Text(187));
}

TEST_F(VShieldNotifierTest, OtherSourcesAndTypesShowNothingAndUnsoundPayloadsAreLogged) {
  test::LogCapture log;
  const std::vector<uint8_t> detection = agent::FileDetectionPayload(u"C:\\a.exe", 1);
  // Ids 1 to 4 pair a source with a type from another source, so none of them raises a popup.
  StoreEvent(agent_, 1, agent::kCleaningEventSource, agent::kFileDetectionEventType, detection);
  StoreEvent(agent_, 2, agent::kCleaningEventSource, agent::kPowerShellDetectionEventType, {});
  StoreEvent(agent_, 3, agent::kFileScanEventSource, agent::kFileCleanedEventType, {});
  StoreEvent(agent_, 4, agent::kScriptScanEventSource, agent::kUnwantedApplicationEventType,
             agent::UnwantedApplicationPayload(u"x"));
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);

  // A detection whose payload cannot be read still says a file was blocked; an unwanted application
  // is then shown without a name.
  std::vector<uint8_t> corrupt = detection;
  // After this byte is changed the verifier rejects the payload, as both log lines below show.
  corrupt[3] = 0x7F;
  StoreEvent(agent_, 5, agent::kFileScanEventSource, agent::kFileDetectionEventType, corrupt);
  StoreEvent(agent_, 6, agent::kCleaningEventSource, agent::kUnwantedApplicationEventType, corrupt);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 2u);
  // The unreadable detection falls back to the A2 title.
  EXPECT_EQ(Shown(0).pages.at(0).title, Text(193));
  // The unreadable unwanted application is shown with an empty name in place of {0}.
  EXPECT_EQ(Shown(1).pages.at(0).text, common::ReplaceAll(Text(188), u"{0}", u""));
  EXPECT_TRUE(log.Has("VShieldNotifier::OnFileDetection", "flatbuffers::Verifier failed"));
  EXPECT_TRUE(log.Has("VShieldNotifier::OnUnwantedApplication", "flatbuffers::Verifier failed"));
}

}  // namespace
