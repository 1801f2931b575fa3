// The built module's whole surface fed what a careless or hostile peer may send: the exports with
// nulls, unknown names and extra releases; the host's lifecycle calls out of order; product-state
// records that are null or out of range; component events with extreme counts, broken names and
// unknown codes; users clicking what is not there. Every test ends with the host alive and the
// agent's leak check empty (the fixture's tear-down), and the whole program runs under the
// sanitizers in CI.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "agent/components/ferrix_fake.h"
#include "agent/components/fyr_adapter_fake.h"
#include "agent/components/fyr_statistics_fake.h"
#include "agent/components/privacy_protection_fake.h"
#include "agent/components/ransomware_recover_fake.h"
#include "agent/components/vshield_peer_fake.h"
#include "agent/components/wifi_agent_fake.h"
#include "agent/online_banking.h"
#include "agent/scans.h"
#include "agent/traffic.h"
#include "common/popup_building.h"
#include "common/text_utils.h"
#include "common/wformat.h"
#include "components/wifi_agent.h"
#include "host/errors.h"
#include "host/product_state.h"
#include "platform/library.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using ::testing::IsEmpty;

// The product loaded and its object created, nothing called yet.
class LoadedProductTest : public ::testing::Test {
 protected:
  // Loads the built module through the agent and creates its object. Nothing is called on it yet.
  // A failed load ends the test here.
  void SetUp() override {
    product_.emplace(agent_.LoadProduct(test::BuiltFile(test::LibraryFile(u"brenwick.dll"))));
    ASSERT_TRUE(*product_);
  }
  // Releases the product before Shutdown, so the leak and fault lists cover the product object.
  // This also runs after tests that leave the lifecycle halfway.
  void TearDown() override {
    product_->Release();
    const agent::ShutdownReport report = agent_.Shutdown();
    EXPECT_THAT(report.leaks, IsEmpty());
    EXPECT_THAT(report.faults, IsEmpty());
  }

  // In manual mode, queued work runs only inside RunUntilIdle or AdvanceBy. That lets the tests
  // check state between steps.
  agent::Agent agent_{agent::Mode::kManual};
  // Kept in an optional so it can be built in SetUp from the already-constructed agent.
  std::optional<agent::Product> product_;
};

// --- The exports ---

class ExportsTest : public LoadedProductTest {
 protected:
  // Loads the same file a second time, to call its two exports directly. Both lookups must succeed
  // before any test runs.
  void SetUp() override {
    LoadedProductTest::SetUp();
    library_ = platform::Library::Load(test::BuiltFile(test::LibraryFile(u"brenwick.dll")));
    ASSERT_TRUE(library_);
    create_ = library_.Function<QvCreateObjectFn>("QvCreateObject");
    destroy_ = library_.Function<QvDestroyObjectFn>("QvDestroyObject");
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(destroy_, nullptr);
  }

  platform::Library library_;
  QvCreateObjectFn create_ = nullptr;
  QvDestroyObjectFn destroy_ = nullptr;
};

// Each bad request must return a non-zero error and must write null to the out-pointer. The
// 100,000-unit name checks that an overlong name is refused like an unknown one.
TEST_F(ExportsTest, BadRequestsAnswerAnErrorAndCreateNothing) {
  const std::u16string long_name(100'000, u'B');
  const qv::Guid unknown_iid = qv::Guid::Parse("{00000000-0000-0000-0000-000000000001}");
  struct Request {
    const char* what;
    const char16_t* name;
    const qv::Guid* iid;
  };
  const Request requests[] = {{"null name", nullptr, &IServPlugin::iid},
                              {"empty name", u"", &IServPlugin::iid},
                              {"unknown name", u"Brenwick2", &IServPlugin::iid},
                              {"100,000-character name", long_name.c_str(), &IServPlugin::iid},
                              {"null id", u"Brenwick", nullptr},
                              {"unknown id", u"Brenwick", &unknown_iid}};
  for (const Request& request : requests) {
    // Seeded with a non-null value, so an export that left the out-pointer untouched would fail
    // the null check below.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_NE(create_(request.name, request.iid, &object), 0u) << request.what;
    EXPECT_EQ(object, nullptr) << request.what << ": the answer is null on failure";
  }
  // A null out-pointer has nowhere to put the object, so the request is refused.
  EXPECT_NE(create_(u"Brenwick", &IServPlugin::iid, nullptr), 0u) << "no place for the answer";
  // The module still serves a proper request, and it is the agent's own instance.
  void* object = nullptr;
  // After all the refused requests, a proper request returns the very instance the agent already
  // holds, not a second one.
  ASSERT_EQ(create_(u"Brenwick", &IServPlugin::iid, &object), 0u);
  EXPECT_EQ(object, product_->object());
  destroy_(u"Brenwick", object);
}

// Give-backs with a null or unknown name, or a null object, must leave the instance alive. After
// the real release, three extra give-backs must not break the next instance, which then runs a
// full Init, Start, Stop and UnInit.
TEST_F(ExportsTest, BadReleasesChangeNothingAndExtraReleasesAreHarmless) {
  // (A give-back names its object by name only: the pointer is not compared, since the host may pass
  // the object seen as another of its interfaces.)
  destroy_(nullptr, nullptr);
  destroy_(u"Brenwick", nullptr);
  destroy_(nullptr, product_->object());
  destroy_(u"Unknown", product_->object());
  // The agent's instance survived all of it: it still runs its whole life.
  EXPECT_EQ(product_->Init(), 0u);
  EXPECT_EQ(product_->Start(), 0u);
  EXPECT_EQ(product_->Stop(), 0u);
  EXPECT_EQ(product_->UnInit(), 0u);
  IServPlugin* object = product_->object();
  product_->Release();
  // These give-backs come after Release, when the instance is already given back.
  for (int extra = 0; extra < 3; ++extra) destroy_(u"Brenwick", object);
  // A new instance after the extra releases is a whole one.
  void* fresh = nullptr;
  ASSERT_EQ(create_(u"Brenwick", &IServPlugin::iid, &fresh), 0u);
  auto* plugin = static_cast<IServPlugin*>(fresh);
  // The fresh instance is initialised against the agent's own service host, like the first one.
  EXPECT_EQ(plugin->Init(&agent_.service_host()), 0u);
  EXPECT_EQ(plugin->Start(), 0u);
  EXPECT_EQ(plugin->Stop(), 0u);
  EXPECT_EQ(plugin->UnInit(), 0u);
  destroy_(u"Brenwick", fresh);
}

// --- The host's calls out of order ---

TEST_F(LoadedProductTest, LifecycleCallsOutOfOrderAreRefusedOrHarmlessAndNeverLeak) {
  // Start before Init fails with kGenFailure, while Stop and UnInit before Init return 0. A second
  // Start, and a Start after Stop without UnInit and Init, both fail with kInvalidState. UnInit
  // twice returns 0 both times. The product-state observer is registered once while running and
  // removed after UnInit.
  EXPECT_EQ(product_->Start(), winerr::kGenFailure) << "Start before Init";
  EXPECT_EQ(product_->Stop(), 0u);
  EXPECT_EQ(product_->UnInit(), 0u);
  ASSERT_EQ(product_->Init(), 0u);
  EXPECT_EQ(product_->Stop(), 0u) << "Stop before Start has nothing to stop";
  ASSERT_EQ(product_->Start(), 0u);
  EXPECT_EQ(product_->Start(), winerr::kInvalidState) << "a second Start";
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.product_state().ObserverCount(), 1u) << "registered once";
  EXPECT_EQ(product_->Stop(), 0u);
  EXPECT_EQ(product_->Start(), winerr::kInvalidState) << "Start after Stop without UnInit and Init";
  EXPECT_EQ(product_->UnInit(), 0u);
  EXPECT_EQ(product_->UnInit(), 0u);
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.product_state().ObserverCount(), 0u);
  // And it starts again afterwards as if new: popups are shown, not closed as by a stopping hub.
  ASSERT_EQ(product_->Init(), 0u);
  ASSERT_EQ(product_->Start(), 0u);
  agent_.RunUntilIdle();
  // A detection after the restart must show a visible popup. That proves the earlier Stop left
  // nothing that closes new popups.
  agent_.fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"evil.exe");
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().VisibleCount(), 1u);
  EXPECT_EQ(product_->Stop(), 0u);
  EXPECT_EQ(product_->UnInit(), 0u);
}

// UnInit called while running must do Stop's work itself: the observer and the statistics sink are
// gone, and the open popup is closed.
TEST_F(LoadedProductTest, UnInitWithoutStopStopsFirst) {
  ASSERT_EQ(product_->Init(), 0u);
  ASSERT_EQ(product_->Start(), 0u);
  agent_.RunUntilIdle();
  agent_.fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"evil.exe");
  agent_.RunUntilIdle();
  EXPECT_EQ(product_->UnInit(), 0u);
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.product_state().ObserverCount(), 0u);
  EXPECT_EQ(agent_.fake<agent::FyrStatisticsFake>().sink_count(), 0u);
  EXPECT_EQ(agent_.popups().VisibleCount(), 0u);
}

// The refused second Init must not register anything. After Start there is still exactly one
// statistics sink.
TEST_F(LoadedProductTest, ASecondInitIsRefusedAndHoldsNothingTwice) {
  ASSERT_EQ(product_->Init(), 0u);
  EXPECT_EQ(product_->Init(), winerr::kInvalidState);
  ASSERT_EQ(product_->Start(), 0u);
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.fake<agent::FyrStatisticsFake>().sink_count(), 1u);
  EXPECT_EQ(product_->Stop(), 0u);
  EXPECT_EQ(product_->UnInit(), 0u);
}

// --- Records and events from the suite's components ---

class HostileEventTest : public test::ProductTest {
 protected:
  agent::FyrStatisticsFake& statistics() { return fake<agent::FyrStatisticsFake>(); }
  // Hands the record to the agent's product-state observers, then runs to idle so its effect is
  // visible right after.
  void Deliver(std::function<void(IProductStateEvents*)> delivery) {
    agent_.product_state().Deliver(u"a hostile record", std::move(delivery));
    agent_.RunUntilIdle();
  }
};

// Null records and the four reserved events must be ignored. The "odd" state has profile state
// uint32 max and is not treated as busy. The "busy" state, with an active profile, holds popups
// back until odd arrives. A full-screen mode of uint32 max counts as full screen, and mode 0
// releases the held popup.
TEST_F(HostileEventTest, NullAndOutOfRangeProductStateRecordsAreIgnoredOrReadSafely) {
  const ProductState busy{std::numeric_limits<uint32_t>::max(), kProfileStateActive};
  const ProductState odd{0, std::numeric_limits<uint32_t>::max()};
  ProductSettings full_screen{};
  full_screen.full_screen_mode = std::numeric_limits<uint32_t>::max();
  Deliver([](IProductStateEvents* o) { o->OnStateChanged(nullptr, nullptr); });
  Deliver([](IProductStateEvents* o) { o->OnSettingsChanged(nullptr); });
  Deliver([](IProductStateEvents* o) { o->OnGetSettingsResponse(nullptr); });
  Deliver([](IProductStateEvents* o) {
    o->OnReservedEvent3();
    o->OnReservedEvent5();
    o->OnReservedEvent6();
    o->OnReservedEvent7();
  });
  Deliver([&](IProductStateEvents* o) { o->OnStateChanged(&odd, nullptr); });
  statistics().RaiseStatistics(1, 1, u"a");
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 1u) << "an unknown profile state is not a busy one";

  Deliver([&](IProductStateEvents* o) { o->OnStateChanged(&busy, u""); });
  statistics().RaiseStatistics(2, 1, u"b");
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 1u) << "held back while the profile is active";
  Deliver([&](IProductStateEvents* o) { o->OnStateChanged(&odd, nullptr); });
  // No extra RunUntilIdle is needed: Deliver already ran to idle, and that is when the held popup
  // was shown.
  EXPECT_EQ(agent_.popups().ShownCount(), 2u) << "shown once it ends";

  Deliver([&](IProductStateEvents* o) { o->OnGetSettingsResponse(&full_screen); });
  statistics().RaiseStatistics(3, 1, u"c");
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 2u) << "any non-zero full-screen mode is full screen";
  Deliver([](IProductStateEvents* o) { o->OnFullScreenModeChanged(0); });
  EXPECT_EQ(agent_.popups().ShownCount(), 3u);
}

// Eight detections with counts from INT32_MIN to INT32_MAX, null, empty, 100,000-unit or
// placeholder-filled names, plus two exploits. Each must give exactly one popup whose page texts
// stay within popup::kMaxTextLength.
TEST_F(HostileEventTest, DetectionsWithExtremeCountsAndBrokenNamesEachShowOneBoundedPopup) {
  const std::u16string huge_name(100'000, u'x');
  std::u16string many_placeholders;
  for (int i = 0; i < 10'000; ++i) many_placeholders += u"{0}";
  const std::u16string lone_surrogates = u"\xD800 \xDFFF \xDBFF\xDBFF";
  const std::u16string formats = u"%s%n%x%ls%%%d{1}{}";
  struct Detection {
    uint64_t event_id;
    int32_t count;
    const char16_t* name;
  };
  const Detection detections[] = {
      {0, 0, nullptr},
      {std::numeric_limits<uint64_t>::max(), 1, u""},
      {2, std::numeric_limits<int32_t>::min(), huge_name.c_str()},
      {3, -1, many_placeholders.c_str()},
      {4, 1, lone_surrogates.c_str()},
      {5, 1, formats.c_str()},
      {6, 2, nullptr},
      {7, std::numeric_limits<int32_t>::max(), huge_name.c_str()},
  };
  for (const Detection& detection : detections) {
    statistics().RaiseStatistics(detection.event_id, detection.count, detection.name);
  }
  statistics().RaiseExploit(8, nullptr);
  statistics().RaiseExploit(9, many_placeholders.c_str());
  agent_.RunUntilIdle();
  // 8 detections plus 2 exploits give 10 popups.
  const size_t events = std::size(detections) + 2;
  ASSERT_EQ(agent_.popups().ShownCount(), events);
  for (size_t i = 0; i < events; ++i) {
    for (const auto& page : Shown(i).pages) {
      EXPECT_LE(page.text.size(), popup::kMaxTextLength) << "popup " << i;
    }
  }
  // Popup 4 is the lone-surrogate detection. Its text is Text(156) with "{0}" replaced once,
  // literally, by the name.
  EXPECT_EQ(Shown(4).pages[0].text, common::ReplaceAll(Text(156), u"{0}", lone_surrogates))
      << "unpaired surrogates pass through unchanged";
  EXPECT_EQ(Shown(5).pages[0].text, common::ReplaceAll(Text(156), u"{0}", formats)) << "never read as a format";
  // Every link still opens the console with the event's id.
  for (size_t i = 0; i < events; ++i) {
    // Each popup is addressed by its own number, so each of the ten links is clicked once and must
    // launch once.
    agent_.popups().ClickLink(agent::PopupNumber{Shown(i).number});
    agent_.RunUntilIdle();
  }
  EXPECT_EQ(agent_.host_environment().WaitForLaunches(events).size(), events);
}

// A null event, unknown detection kinds (2, 255 and uint32 max) and unknown disinfect codes (4,
// 1000 and uint32 max) must show nothing. Three ends and three aborts with no start must be
// refused. If they were counted, the single start and end below would not balance, and the popup
// would stay.
TEST_F(HostileEventTest, UnknownAndNullDisinfectionEventsChangeNothing) {
  auto& adapter = fake<agent::FyrAdapterFake>();
  auto& peer = fake<agent::VShieldPeerFake>();
  adapter.RaiseDetection(0, /*null_event=*/true);
  for (uint32_t kind : {2u, 255u, std::numeric_limits<uint32_t>::max()}) adapter.RaiseDetection(kind);
  for (uint32_t code : {4u, 1000u, std::numeric_limits<uint32_t>::max()}) peer.RaiseDisinfect(code);
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  // Ends that never started are refused one by one; the count stays at zero.
  for (int i = 0; i < 3; ++i) {
    adapter.RaiseDetection(kFyrDisinfectionEnded);
    peer.RaiseDisinfect(kVShieldDisinfectAborted);
  }
  adapter.RaiseDetection(kFyrDisinfectionStarted);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().VisibleCount(), 1u);
  adapter.RaiseDetection(kFyrDisinfectionEnded);
  // Advances the manual agent by 10,000, so timed work that follows the end can run before the
  // check.
  agent_.AdvanceBy(10'000);
  EXPECT_EQ(agent_.popups().VisibleCount(), 0u) << "one start, one end: the popup goes";
}

// A thousand enter and leave pairs on both popups must not end them. A button index of uint32 max
// is still handled and ends the item popup. After that, a click, expire or link on it finds
// nothing.
TEST_F(HostileEventTest, ClicksOnButtonsThatDoNotExistAndMouseStormsAreAnsweredSafely) {
  statistics().RaiseStatistics(1, 1, u"evil.exe");
  fake<agent::FyrAdapterFake>().RaiseDetection(kFyrDisinfectionStarted);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().VisibleCount(), 2u);
  const agent::PopupNumber item{Shown(0).number};
  const agent::PopupNumber disinfection{Shown(1).number};
  for (int i = 0; i < 1000; ++i) {
    agent_.popups().MouseEnter(disinfection);
    agent_.popups().MouseLeave(disinfection);
    agent_.popups().MouseEnter(item);
    agent_.popups().MouseLeave(item);
  }
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().VisibleCount(), 2u);
  EXPECT_TRUE(agent_.popups().ClickButton(item, std::numeric_limits<uint32_t>::max()).has_value());
  agent_.RunUntilIdle();
  EXPECT_FALSE(agent_.popups().ClickButton(item, 0).has_value()) << "gone after the click";
  EXPECT_FALSE(agent_.popups().Expire(item).has_value());
  EXPECT_FALSE(agent_.popups().ClickLink(item).has_value());
  // Ten expires on the same popup. Only the first finds it, and the rest must not disturb the
  // count.
  for (int i = 0; i < 10; ++i) agent_.popups().Expire(disinfection);
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().VisibleCount(), 0u);
  EXPECT_TRUE(agent_.host_environment().Launches().empty()) << "no button opens anything";
}

// --- The Wi-Fi agent's objects ---

TEST_F(HostileEventTest, AccessesWithNullStringsFormatsAndHugeNamesShowBoundedPopups) {
  // Five accesses mix null strings, a format-laden display name, a 100,000-unit path or name,
  // uint32-max flags and a uint64-max event id. All five show, each text is bounded, and four of
  // the texts are checked exactly, with null names shown as "[null]".
  auto& privacy = fake<agent::PrivacyProtectionFake>();
  const std::u16string huge_name(100'000, u'x');
  const std::u16string formats = u"%s%n%x%ls%%%d";
  const uint64_t last_event = std::numeric_limits<uint64_t>::max();
  privacy.RaiseCameraAccess({.process_id = 0xFFFFFFFF, .device = std::nullopt, .notify = true, .event_id = last_event});
  privacy.RaiseCameraAccess({.display_name = formats, .allowed = true, .notify = true, .flags = 0xFFFFFFEF});
  privacy.RaiseCameraAccess({.process_path = huge_name, .display_name = std::nullopt});
  privacy.RaiseMicrophoneAccess({.process_path = std::nullopt, .device = std::nullopt, .notify = true});
  privacy.RaiseMicrophoneAccess({.display_name = huge_name, .notify = true, .flags = 0xFFFFFFFF});
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 5u);
  std::vector<std::u16string> texts;
  for (size_t i = 0; i < 5; ++i) {
    texts.push_back(Shown(i).pages[0].text);
    EXPECT_LE(texts.back().size(), popup::kMaxTextLength) << "popup " << i;
  }
  // Each notifier shows in the order of its events; the two run side by side.
  EXPECT_THAT(texts, ::testing::IsSupersetOf({common::FormatWideArgs(Text(500), u"[null]"),
                                              common::FormatWideArgs(Text(508), formats), Text(452),
                                              common::FormatWideArgs(Text(450), u"[null]")}))
      << "a name is never read as a format";
  // Accesses that arrive without their event object must not add a sixth popup.
  privacy.RaiseNullAccesses();
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 5u) << "an access without its event is dropped";
}

// Blocked attempts with null, 100,000-unit and format-laden values. "fmt.exe" has a format string
// as its description, while "huge.exe" has a description longer than any version resource, and it
// falls back to the file name "huge.exe".
TEST_F(HostileEventTest, BlockedAttemptsAndRestoredPacksWithNullsFormatsAndHugeValuesShowBoundedPopups) {
  auto& ferrix = fake<agent::FerrixFake>();
  const std::u16string huge_path(100'000, u'x');
  const std::u16string formats = u"%s%n%x%ls%%%d";
  agent_.host_environment().file_versions().SetDescription(u"C:\\Apps\\fmt.exe", formats);
  ferrix.RaiseBlockedAttempt({.application = std::nullopt, .accessed = std::nullopt});
  ferrix.RaiseBlockedAttempt({.application = huge_path, .accessed = huge_path});
  ferrix.RaiseBlockedAttempt({.application = u"C:\\Apps\\fmt.exe", .accessed = formats});
  // A description longer than any version resource holds spoils the whole document.
  agent_.host_environment().file_versions().SetDescription(u"C:\\Apps\\huge.exe", huge_path);
  ferrix.RaiseBlockedAttempt({.application = u"C:\\Apps\\huge.exe"});
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 4u);
  EXPECT_EQ(Shown(0).pages[0].text, common::FormatWideArgs(Text(300), u"[null]"));
  EXPECT_EQ(Shown(2).pages[0].text, common::FormatWideArgs(Text(300), formats)) << "never read as a format";
  EXPECT_EQ(Shown(3).pages[0].text, common::FormatWideArgs(Text(300), u"huge.exe"));
  for (size_t i = 0; i < 4; ++i) EXPECT_LE(Shown(i).pages[0].text.size(), popup::kMaxTextLength) << "popup " << i;

  auto& recovery = fake<agent::RansomwareRecoverFake>();
  recovery.RaiseNullAlert();
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().ShownCount(), 4u) << "an alert without its record is dropped";
  constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();
  // Every count here is at its maximum. The popup still appears, with title Text(351) and empty
  // text.
  recovery.RaiseRestored({.packid = huge_path,
                          .pack_status = kMax32,
                          .recover_type = kMax32,
                          .event_id = std::numeric_limits<uint64_t>::max()});
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 5u);
  EXPECT_EQ(Shown().pages[0].title, Text(351));
  EXPECT_EQ(Shown().pages[0].text, u"");
  agent_.popups().ClickLink(agent::kLastShown);
  agent_.RunUntilIdle();
  const auto launches = agent_.host_environment().WaitForLaunches(1);
  ASSERT_EQ(launches.size(), 1u);
  // The uint64-max event id, 2^64 - 1 = 18446744073709551615, goes into the link's argument in
  // full.
  EXPECT_EQ(launches[0].argv.back(), "selectevent:18446744073709551615");
}

TEST_F(HostileEventTest, DetectedNamesWithFormatsPlaceholdersAndHugeLengthsShowBoundedPopups) {
  const std::u16string huge_name(100'000, u'x');
  const std::u16string formats = u"%s%n%x%ls%%%d{0}";
  // Two script detections and two unwanted applications, named with format strings or 100,000
  // units.
  agent::StoreScriptDetection(agent_, 1, agent::ScriptKind::kPowerShell, formats);
  agent::StoreScriptDetection(agent_, 2, agent::ScriptKind::kOfficeMacro, u"C:\\" + huge_name);
  agent::StoreUnwantedApplication(agent_, 3, formats);
  agent::StoreUnwantedApplication(agent_, 4, huge_name);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_LE(Shown(i).pages[0].text.size(), popup::kMaxTextLength) << "popup " << i;
  EXPECT_EQ(Shown(size_t{0}).pages[0].text, common::FormatWideArgs(Text(1001), formats))
      << "a name is never read as a format";
  // The name contains "{0}". A second search after the replacement would expand it again, so the
  // text must equal a single ReplaceAll.
  EXPECT_EQ(Shown(2).pages[0].text, common::ReplaceAll(Text(188), u"{0}", formats)) << "nor searched again";
}

// A mail record of version 1 from POP3 whose first string declares `count` units, followed by `rest`.
std::vector<uint8_t> MailRecordWithCount(int32_t count, std::vector<uint8_t> rest) {
  // An eight-byte header, then the count in little-endian order. For example, count 3 followed by
  // {'a', 0} adds 03 00 00 00, which declares three UTF-16 units while only one is present.
  std::vector<uint8_t> record = {1, 0, 0, 0, 1, 0, 0, 0};
  // Converted to unsigned before shifting, so a negative count such as -1 becomes FF FF FF FF.
  for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i)));
  record.insert(record.end(), rest.begin(), rest.end());
  return record;
}

// Each hostile record still shows a popup. Its link opens the console with "selectevent:" and no
// id, because no event was read. The variable clicked tracks the popup count and the launch count
// together.
TEST_F(HostileEventTest, MailRecordsWithHostileCountsShowThePopupWithoutAnEvent) {
  const std::vector<uint8_t> some_units = {'a', 0, 'b', 0, 4, 0, 0, 0, '1', 0};
  const std::vector<std::vector<uint8_t>> kRecords = {
      MailRecordWithCount(std::numeric_limits<int32_t>::max(), some_units),
      MailRecordWithCount(std::numeric_limits<int32_t>::min(), some_units),
      MailRecordWithCount(0x40000000, some_units),  // its byte count wraps to 0 in 32 bits
      MailRecordWithCount(0x7FFFFFFE, {}),
      MailRecordWithCount(-1, {0xFF, 0xFF, 0xFF, 0x7F}),
      MailRecordWithCount(3, {'a', 0}),  // cut inside the string
      {1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF},  // cut inside the first count
  };
  size_t clicked = 0;
  for (const auto& record : kRecords) {
    agent::ReportTrafficMessage(agent_, {{"module", std::string("ignis.traffic")},
                                         {"method", std::string("email_infected_item")},
                                         {"data", record}},
                                u"a hostile mail record");
    agent_.RunUntilIdle();
    ASSERT_EQ(agent_.popups().ShownCount(), ++clicked);
    EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 0);
    agent_.RunUntilIdle();
    const auto launches = agent_.host_environment().WaitForLaunches(clicked);
    ASSERT_EQ(launches.size(), clicked);
    EXPECT_THAT(launches.back().argv, ::testing::ElementsAre("source:popup", "selectevent:"));
  }
}

// Three hostile title counts are written into one payload: INT32_MAX, 0x40000000 and -5. None of
// them may show a popup.
TEST_F(HostileEventTest, WebRequestsWithHostileCountsShowNothingAndHugeTextsAreBounded) {
  agent::WebThreat threat;
  std::vector<uint8_t> hostile_title = agent::WebPopupPayload(threat);
  // The title's count (after the signature and the counted name) declares nearly 2^31 units.
  const size_t title_count = 8 + 4 + threat.payload_name.size();
  for (const int32_t count : {std::numeric_limits<int32_t>::max(), 0x40000000, -5}) {
    // Each pass overwrites the same four bytes in host byte order.
    std::memcpy(hostile_title.data() + title_count, &count, sizeof(count));
    agent_.bus().Post(agent::kTrafficActionsChannel, {{"module", std::string("ignis.traffic")},
                                                      {"method", std::string("ignistraffic.msg-popup")},
                                                      {"message.type", std::string("request")},
                                                      {"sender", std::string("kelvane.dll")},
                                                      {"destination", std::string("brenwick.dll")},
                                                      {"message.pid", int32_t{1}},
                                                      {"message.data", hostile_title}});
    agent_.RunUntilIdle();
  }
  // A negative count is an empty title; the title's units are then read as the text's count, far
  // beyond the payload: no session id is left, and the request is for no session.
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);

  // A genuine request with a 100,000-unit title and a format-laden text. The title is cut to
  // popup::kMaxTextLength, and the text is shown as received.
  threat.title = std::u16string(100'000, u'T');
  threat.text = u"%s%n%x%ls{0}";
  agent::PostWebThreat(agent_, threat);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().ShownCount(), 1u);
  EXPECT_LE(Shown().pages[0].title.size(), popup::kMaxTextLength);
  EXPECT_EQ(Shown().pages[0].text, threat.text) << "the service's text is never read as a format";
}

// A url of 100,008 units with a quoted option appended, 5,000-unit user, 10,000 backslashes and a
// format-laden desktop. The three hostile url counts are written at offset 4.
TEST_F(HostileEventTest, BankingAlertsWithHostileCountsAreDroppedAndHugeTextsFitTheRecords) {
  agent::BankingAlert alert;
  alert.url = std::u16string(100'000, u'u') + u"\" --dk=x";
  alert.user = std::u16string(5'000, u'n');
  alert.application = std::u16string(10'000, u'\\');
  alert.desktop = u"%s%n{0}";
  std::vector<uint8_t> data = agent::SerializeBankingAlert(alert);
  // The url's count with its top bit set (alone, and with every bit), then a count the data cannot hold.
  for (const uint32_t count : {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
    std::vector<uint8_t> hostile = data;
    // Overwrites the url count in host byte order in a fresh copy, so the cases do not affect each
    // other.
    std::memcpy(hostile.data() + 4, &count, sizeof(count));
    agent_.bus().Post(agent::kOnlineBankingChannel, agent::BankingAlertMessage(hostile));
    agent_.RunUntilIdle();
  }
  // The third is only cut: an alert without url or anything after it, so of session 0, not the agent's:
  // answered empty, nothing shown.
  const std::vector<agent::BankingRecord> cut = agent_.online_banking().Records();
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].result, u"");
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  agent_.bus().Post(agent::kOnlineBankingChannel, agent::BankingAlertMessage(data));
  agent_.RunUntilIdle();
  const std::vector<agent::BankingRecord> records = agent_.online_banking().Records();
  ASSERT_EQ(records.size(), 2u);
  // The real alert is stored with its fields cut: 2084 units of the 100,008-unit url and 272 of
  // the 5,000-unit user, for a record size of 4790.
  EXPECT_EQ(records[1].size, 4790u);
  EXPECT_EQ(records[1].url.size(), 2084u);
  EXPECT_EQ(records[1].user.size(), 272u);
  EXPECT_EQ(agent_.popups().ShownCount(), 1u);
}

class HostileWifiTest : public test::ProductTest {
 protected:
  agent::WifiAgentFake& wifi() { return fake<agent::WifiAgentFake>(); }
  // Fails if the fake knows no such network, and then returns a default state so the caller's
  // checks still run.
  agent::WifiNetworkState State(size_t network) {
    const std::optional<agent::WifiNetworkState> state = wifi().State(network);
    EXPECT_TRUE(state.has_value());
    return state.value_or(agent::WifiNetworkState{});
  }

  // Captures the log for the whole test, so messages written while the agent runs to idle can be
  // checked afterwards.
  test::LogCapture log_;
};

// A reference with no data, and an object with no record, must show nothing. Each writes its own
// log line, and the record-less object is still deleted exactly once.
TEST_F(HostileWifiTest, ANullReferenceOrAnObjectWithoutARecordShowsNothing) {
  wifi().RaiseWithoutData();
  const size_t without_record = wifi().RaiseWithoutRecord();
  agent_.RunUntilIdle();
  EXPECT_TRUE(agent_.popups().Popups().empty());
  EXPECT_TRUE(log_.Has("WifiAdviserNotifier::OnWifiEvent", "Invalid popup data"));
  EXPECT_TRUE(log_.Has("WifiAdviserNotifier::OnWifiEvent", "Invalid user action data"));
  EXPECT_EQ(State(without_record).deletions, 1u);
}

// Broken sizes and capacities are written into the record's two strings: a size past the inline
// capacity, size 40 against capacity 39, a null heap pointer, uint64 max for both, and 5000. Each
// string must be logged as unreadable and read as empty. Closing the popup then answers 2, and the
// record is deleted once.
TEST_F(HostileWifiTest, BrokenStringSizesReadAsEmptyAndAreLogged) {
  struct Broken {
    uint64_t size;
    uint64_t capacity;
    bool null_pointer;
  };
  const Broken cases[] = {{12, 7, false},  // inline, past its capacity
                          {40, 39, false},
                          {10, 15, true},  // the heap form without its units
                          {std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max(), false},
                          {5000, 5000, false}};  // longer than any name
  for (const Broken& broken : cases) {
    agent::WifiNetwork network;
    network.name = u"open";
    network.security_type = u"open";
    network.unsafe = 1;
    const size_t number = wifi().RaiseNetwork(network, [&](std::span<uint8_t, wifi_record::kSize> record) {
      for (const size_t field : {wifi_record::kNetworkName, wifi_record::kSecurityType}) {
        // For the heap-form case, clears the field's first pointer-sized bytes, leaving the string
        // with no units to point to.
        if (broken.null_pointer) std::memset(record.data() + field, 0, sizeof(void*));
        // Writes size and capacity at their offsets within each string field, in host byte order.
        std::memcpy(record.data() + field + wifi_record::kStringSize, &broken.size, sizeof broken.size);
        std::memcpy(record.data() + field + wifi_record::kStringCapacity, &broken.capacity, sizeof broken.capacity);
      }
    });
    agent_.RunUntilIdle();
    const std::string sizes =
        "(size " + std::to_string(broken.size) + ", capacity " + std::to_string(broken.capacity) + ")";
    for (const char* what : {"network name", "security type"}) {
      EXPECT_TRUE(log_.Has("WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeNetwork",
                           std::string("The network record's ") + what + " is not a readable string " + sizes))
          << what << " " << sizes;
    }
    const agent::PopupView popup = Shown();
    // With the security type unreadable, the popup takes the non-open title Text(525).
    EXPECT_EQ(popup.pages[0].title, Text(525)) << "an unreadable security type is not an open one";
    EXPECT_EQ(popup.pages[0].text, common::FormatWideArgs(Text(526), Text(518))) << "nor is the name read";
    agent_.popups().ClickClose(agent::kLastShown);
    agent_.RunUntilIdle();
    EXPECT_EQ(State(number).unsafe_answer, 2u);
    EXPECT_EQ(State(number).deletions, 1u);
  }
}

// Both records are detached while their popups are still up, so the click and the close each find
// nothing to write. The handlers log invalid data, send no report, and leave home_answer at 0. The
// agent still sees each popup end and each record deleted once.
TEST_F(HostileWifiTest, ARecordTakenAwayWhileThePopupIsUpIsNotWrittenAndNothingIsReported) {
  agent::WifiNetwork network;
  network.name = u"Home";
  network.home = 1;
  const size_t clicked = wifi().RaiseNetwork(network);
  const size_t closed = wifi().RaiseNetwork(network);
  agent_.RunUntilIdle();
  ASSERT_EQ(agent_.popups().VisibleCount(), 2u);
  wifi().DetachRecord(clicked);
  wifi().DetachRecord(closed);
  // Numbers 1 and 2 are the two popups raised above, in that order.
  agent_.popups().ClickButton(agent::PopupNumber{1}, 0);
  agent_.popups().ClickClose(agent::PopupNumber{2});
  agent_.RunUntilIdle();
  EXPECT_TRUE(log_.Has("WifiAdviserNotifier::HomeNetworkEventHandler::OnButtonClicked", "Invalid user action data"));
  EXPECT_TRUE(log_.Has("WifiAdviserNotifier::HomeNetworkEventHandler::OnCloseClicked", "Invalid user action data"));
  EXPECT_TRUE(agent_.popup_results().Reports().empty());
  for (const size_t number : {clicked, closed}) {
    EXPECT_EQ(State(number).home_answer, 0u);
    EXPECT_TRUE(State(number).ended) << "the agent still learns that the popup ended";
    EXPECT_EQ(State(number).deletions, 1u);
  }
}

}  // namespace
