// The agent's smaller services: component manager, service host, product state, product
// information, elevated operations, the popup-result sink and the clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "agent/agent.h"
#include "host/errors.h"
#include "platform/clock.h"
#include "text_matchers.h"

namespace agent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fixture builds one manual-clock agent per test, since only one manual agent may exist at a
// time.
class ServicesTest : public ::testing::Test {
 protected:
  template <class T>
  T* Get(const char16_t* name, const qv::Guid& iid, uint32_t* result = nullptr) {
    // The out pointer starts null, so a refused get returns nullptr. The status goes to *result
    // only when a pointer for it is given, and the component manager must be available because its
    // pointer is used unchecked.
    void* out = nullptr;
    const uint32_t code = agent_.service_host().GetComponentManager()->GetPlugin(name, iid, &out);
    if (result != nullptr) *result = code;
    return static_cast<T*>(out);
  }
  // Each successful get needs one GiveBack, or Shutdown reports the difference as a leak.
  void GiveBack(const char16_t* name) { agent_.service_host().GetComponentManager()->ReleasePlugin(name); }

  Agent agent_{Mode::kManual};
};

// --- Component manager ---

struct GetCase {
  const char16_t* name;
  qv::Guid iid;
  uint32_t expected;
};

TEST_F(ServicesTest, GetPluginAnswersByNameAndInterface) {
  // A known name asked for an interface it lacks gives kNoInterface; an unknown name gives
  // kNotFound. "dialogqueue" fails while the scenario test gets "DialogQueue", so names match
  // case-sensitively, and one plug-in may answer several interfaces.
  const GetCase cases[] = {
      {kPopupControllerName, popup::PopupController::iid, winerr::kSuccess},
      {kProductInfoName, IProductInfoUI::iid, winerr::kSuccess},
      {kProductInfoName, IQvBaseInterface::iid, winerr::kSuccess},
      {kElevatedOperationsName, IServPlugin::iid, winerr::kSuccess},
      {kProductStateName, IProductStateControllerClient::iid, winerr::kSuccess},
      {kPopupResultSinkName, kEcEventsClientIid, winerr::kSuccess},
      {kPopupResultSinkName, IEcEventSink::iid, winerr::kNoInterface},
      {u"NoSuchPlugin", IServPlugin::iid, winerr::kNotFound},
      {u"dialogqueue", popup::PopupController::iid, winerr::kNotFound},
  };
  for (const GetCase& c : cases) {
    uint32_t result = 0;
    void* got = Get<void>(c.name, c.iid, &result);
    EXPECT_EQ(result, c.expected) << ToUtf8(c.name);
    // A pointer comes back exactly when the status is kSuccess.
    EXPECT_EQ(got != nullptr, c.expected == winerr::kSuccess) << ToUtf8(c.name);
    // Only successful gets are given back, so the shutdown check expects no leaks.
    if (result == winerr::kSuccess) GiveBack(c.name);
  }
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_F(ServicesTest, CountsGetsAndGiveBacksAndReportsWhatWasNotGivenBack) {
  Get<void>(kProductInfoName, IProductInfoUI::iid);
  Get<void>(kProductInfoName, IProductInfoUI::iid);
  GiveBack(kProductInfoName);
  // This asks the product-information plug-in for an interface it does not offer, so it counts as
  // a refused get, not a get, leaving 2 gets against 1 give-back.
  Get<void>(kProductInfoName, popup::PopupController::iid);
  const PluginCounts counts = agent_.components().Counts(kProductInfoName);
  EXPECT_EQ(counts.gets, 2u);
  EXPECT_EQ(counts.refused_gets, 1u);
  EXPECT_EQ(counts.give_backs, 1u);
  // Giving back a plug-in that was never got is reported among the faults, separately from the
  // leaks.
  GiveBack(u"DialogQueue");
  const ShutdownReport report = agent_.Shutdown();
  EXPECT_THAT(report.leaks,
              ElementsAre(HasText(u"plug-in \"productinfo\" got 2 times, given back 1 times (1 not given back)")));
  EXPECT_THAT(report.faults, ElementsAre(HasText(u"\"DialogQueue\" given back without a get")));
}

TEST_F(ServicesTest, PluginsCanBeRefusedRegisteredAndWithdrawn) {
  // A refused plug-in answers with the given code and a null pointer.
  agent_.components().Refuse(kProductStateName, winerr::kOutOfMemory);
  uint32_t result = 0;
  EXPECT_EQ(Get<void>(kProductStateName, IProductStateControllerClient::iid, &result), nullptr);
  EXPECT_EQ(result, winerr::kOutOfMemory);

  int component = 42;
  const qv::Guid iid = qv::Guid::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  // Register maps each interface id to the object handed out for it, and the get returns that
  // exact address.
  agent_.components().Register(u"FakeComponent", {{iid, &component}});
  EXPECT_EQ(Get<int>(u"FakeComponent", iid), &component);
  GiveBack(u"FakeComponent");
  // After Unregister the name is unknown again and answers kNotFound.
  agent_.components().Unregister(u"FakeComponent");
  Get<int>(u"FakeComponent", iid, &result);
  EXPECT_EQ(result, winerr::kNotFound);
}

TEST_F(ServicesTest, ServiceHostCanWithdrawItsServices) {
  IServMain& host = agent_.service_host();
  EXPECT_NE(host.GetEventQueue(), nullptr);
  // The host reference stays usable; withdrawing a service only makes its getter return null.
  agent_.service_host().SetEventQueueAvailable(false);
  agent_.service_host().SetComponentManagerAvailable(false);
  EXPECT_EQ(host.GetEventQueue(), nullptr);
  EXPECT_EQ(host.GetComponentManager(), nullptr);
}

TEST_F(ServicesTest, RegistryOperationsAndEventSinkAreReachedThroughTheirPlugins) {
  auto* elevated = Get<IServPlugin>(kElevatedOperationsName, IServPlugin::iid);
  // Registry operations are a second interface of the elevated-operations plug-in, reached by
  // QueryInterface on it rather than by a get of their own.
  auto* registry = static_cast<IRegistryOperations*>(elevated->QueryInterface(IRegistryOperations::iid));
  ASSERT_NE(registry, nullptr);
  const RegValueRecord record{
      RegHive::kCurrentUser, u"Software\\Quenvale", u"last_login_reminder", RegValueType::kDword, nullptr, 7};
  EXPECT_TRUE(registry->SaveRegValueAsync(&record));
  // With FailSaves on, SaveRegValue returns false, yet the write is still recorded, so there are
  // two writes: the async one first, then the failed synchronous one.
  agent_.elevated_operations().FailSaves(true);
  EXPECT_FALSE(registry->SaveRegValue(&record));
  const auto writes = agent_.elevated_operations().Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].value_name, u"last_login_reminder");
  EXPECT_EQ(writes[0].dword_value, 7u);
  EXPECT_TRUE(writes[0].async);
  EXPECT_FALSE(writes[1].async);
  agent_.elevated_operations().SetRegistryOperationsAvailable(false);
  // Withdrawing the interface makes QueryInterface on the plug-in already held return null.
  EXPECT_EQ(elevated->QueryInterface(IRegistryOperations::iid), nullptr);
  GiveBack(kElevatedOperationsName);

  auto* client = Get<IServPlugin>(kPopupResultSinkName, kEcEventsClientIid);
  auto* sink = static_cast<IEcEventSink*>(client->QueryInterface(IEcEventSink::iid));
  ASSERT_NE(sink, nullptr);
  agent_.popup_results().SetAnswer(winerr::kGenFailure);
  // Report returns whatever SetAnswer set, here kGenFailure, and records the codes and result text
  // all the same.
  EXPECT_EQ(sink->Report(kReportKindPopupResult, 7, 34, u"interacted"), winerr::kGenFailure);
  const auto reports = agent_.popup_results().Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].notifier_code, 7u);
  EXPECT_EQ(reports[0].popup_code, 34u);
  EXPECT_EQ(reports[0].result, u"interacted");
  agent_.popup_results().SetSinkAvailable(false);
  EXPECT_EQ(client->QueryInterface(IEcEventSink::iid), nullptr);
  GiveBack(kPopupResultSinkName);

  // Both registry writes, the failed one included, and the one report reach the timeline.
  EXPECT_EQ(agent_.timeline().Count(TimelineKind::kRegistryWrite), 2u);
  EXPECT_EQ(agent_.timeline().Count(TimelineKind::kPopupResult), 1u);
}

// --- Product state ---

class RecordingObserver final : public IProductStateEvents {
 public:
  // Each delivery is recorded as text carrying its value, so tests compare order and content in
  // one list; the reserved events record nothing.
  void OnStateChanged(const ProductState* state, const char16_t*) override {
    calls.push_back("state " + std::to_string(state->profile_state));
  }
  void OnSettingsChanged(const ProductSettings* settings) override {
    calls.push_back("settings " + std::to_string(settings->full_screen_mode));
  }
  void OnGetSettingsResponse(const ProductSettings* settings) override {
    calls.push_back("settings response " + std::to_string(settings->full_screen_mode));
  }
  void OnReservedEvent3() override {}
  void OnFullScreenModeChanged(uint32_t full_screen) override {
    calls.push_back("full screen " + std::to_string(full_screen));
  }
  void OnReservedEvent5() override {}
  void OnReservedEvent6() override {}
  void OnReservedEvent7() override {}

  std::vector<std::string> calls;
};

TEST_F(ServicesTest, ProductStateDeliversInOrderWhenTheQueueIsDrained) {
  // A product sees only this client interface, while agent_.product_state() also has the setters
  // the test uses to cause changes.
  IProductStateControllerClient& client = agent_.product_state();
  RecordingObserver observer;
  ASSERT_EQ(client.RegisterObserver(&observer), winerr::kSuccess);
  // Each setter and async request queues a delivery. Nothing reaches the observer until
  // RunUntilIdle, and then everything arrives in the order it was queued.
  agent_.product_state().SetFullScreenSetting(true);
  agent_.product_state().SetProfileState(kProfileStateActive);
  EXPECT_EQ(client.GetSettingsAsync(), winerr::kSuccess);
  agent_.product_state().SetFullScreen(true);
  agent_.product_state().SetFullScreen(false);
  EXPECT_THAT(observer.calls, IsEmpty()) << "deliveries wait for the queue";
  agent_.RunUntilIdle();
  EXPECT_THAT(observer.calls,
              ElementsAre("settings 1", "state 2", "settings response 1", "full screen 1", "full screen 0"));

  // This request is queued while the observer is registered, but the observer leaves before the
  // drain, so it isn't called. The timeline still counts the delivery: 5 earlier plus this one
  // gives 6.
  client.GetStateAsync();
  ASSERT_EQ(client.UnregisterObserver(&observer), winerr::kSuccess);
  agent_.RunUntilIdle();
  EXPECT_EQ(observer.calls.size(), 5u) << "an observer unregistered before the delivery is not called";
  EXPECT_EQ(agent_.timeline().Count(TimelineKind::kStateDelivered), 6u);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_F(ServicesTest, ProductStateRegistrationCanFailAndObserversLeftAreLeaks) {
  RecordingObserver observer;
  // A refused registration returns the code and registers nothing; std::nullopt ends the refusal.
  agent_.product_state().RefuseRegistration(winerr::kOutOfMemory);
  EXPECT_EQ(agent_.product_state().RegisterObserver(&observer), winerr::kOutOfMemory);
  agent_.product_state().RefuseRegistration(std::nullopt);
  EXPECT_EQ(agent_.product_state().RegisterObserver(&observer), winerr::kSuccess);
  // Only the successful registration is left at Shutdown, so it alone is reported.
  EXPECT_THAT(agent_.Shutdown().leaks, ElementsAre(HasText(u"1 observer was never unregistered")));
}

// --- Product information ---

struct ExpansionCase {
  const char16_t* input;
  const char16_t* expected;
};

TEST_F(ServicesTest, ExpandsKnownPlaceholdersAndLeavesOthersAsWritten) {
  ProductInfo& info = agent_.product_info();
  info.SetPlaceholder(u"product_name", u"Quenvale Total Security");
  info.SetPlaceholder(u"company", u"Quenvale");
  // A "<#name>" whose name is set is replaced by its value, and several in one text each expand.
  // Unknown names, a missing ">" and the empty "<#>" are left as written.
  const ExpansionCase cases[] = {
      {u"plain text", u"plain text"},
      {u"<#product_name> is on", u"Quenvale Total Security is on"},
      {u"<#company>/<#product_name>", u"Quenvale/Quenvale Total Security"},
      {u"<#unknown> stays", u"<#unknown> stays"},
      {u"unterminated <#product_name", u"unterminated <#product_name"},
      {u"<#>", u"<#>"},
  };
  for (const ExpansionCase& c : cases) EXPECT_EQ(info.Expand(c.input), c.expected) << ToUtf8(c.input);
}

TEST_F(ServicesTest, ExpandPlaceholdersNeedsRoomForTheTerminatorAndRecordsEveryCapacity) {
  agent_.product_info().SetPlaceholder(u"p", u"12345");
  IProductInfoUI& info = agent_.product_info();
  char16_t buffer[16] = {};
  // The capacity counts the terminator: "12345" needs 5 units plus 1, so 6 succeeds while 4 and 5
  // fail.
  EXPECT_FALSE(info.ExpandPlaceholders(buffer, 4, u"<#p>"));
  EXPECT_FALSE(info.ExpandPlaceholders(buffer, 5, u"<#p>")) << "five characters and no room for the terminator";
  EXPECT_TRUE(info.ExpandPlaceholders(buffer, 6, u"<#p>"));
  EXPECT_EQ(std::u16string(buffer), u"12345");
  // Every capacity offered is recorded in call order, failed calls included.
  EXPECT_THAT(agent_.product_info().OfferedCapacities(), ElementsAre(4u, 5u, 6u));
}

TEST_F(ServicesTest, TextsLoadFromJsonAndAreReadWithTheirNeededCapacity) {
  // Texts are keyed by id and section, and the "placeholders" object adds placeholders just as
  // SetPlaceholder does.
  agent_.product_info().LoadJson(R"({"texts": [{"id": 2, "section": "BASE", "text": "Quenvale"}],
                                     "placeholders": {"year": "2026"}})");
  IProductInfoUI& info = agent_.product_info();
  char16_t buffer[16] = {};
  uint32_t needed = 0;
  // A buffer too small fails but reports the capacity needed: the eight-unit text plus its
  // terminator gives 9.
  EXPECT_FALSE(info.GetText(2, u"BASE", buffer, 4, &needed));
  EXPECT_EQ(needed, 9u);
  EXPECT_TRUE(info.GetText(2, u"BASE", buffer, 9, &needed));
  EXPECT_EQ(std::u16string(buffer), u"Quenvale");
  // An id with no text fails even with room to spare.
  EXPECT_FALSE(info.GetText(3, u"BASE", buffer, 16, &needed));
  EXPECT_EQ(agent_.product_info().Expand(u"<#year>"), u"2026");
  // A negative id and input that isn't JSON both throw std::runtime_error.
  EXPECT_THROW(agent_.product_info().LoadJson(R"({"texts": [{"id": -1, "text": "x"}]})"), std::runtime_error);
  EXPECT_THROW(agent_.product_info().LoadJson("not json"), std::runtime_error);
}

// --- Clock ---

TEST(AgentClockTest, TheProductsPlatformClockReadsTheManualClock) {
  AgentOptions options;
  options.clock.start_local = CivilTime{2026, 12, 10, 9, 0, 0};
  // With start_local set, the manual clock starts at that local time, and the platform functions
  // the product calls read it.
  Agent agent(options);
  const uint64_t tick = platform::TickCount();
  platform::LocalTime now = platform::LocalNow();
  EXPECT_EQ(now.year, 2026);
  EXPECT_EQ(now.month, 12);
  EXPECT_EQ(now.day, 10);
  // CivilTime gives no weekday, so this one is computed from the date.
  EXPECT_EQ(now.day_of_week, 4);
  EXPECT_EQ(now.hour, 9);
  EXPECT_EQ(now.minute, 0);
  // 90'500 ms is 1 minute, 30 seconds and 500 ms, so 9:00:00.000 becomes 9:01:30.500.
  agent.AdvanceBy(90'500);
  now = platform::LocalNow();
  EXPECT_EQ(now.minute, 1);
  EXPECT_EQ(now.second, 30);
  EXPECT_EQ(now.millisecond, 500);
  // The tick count moves by exactly the milliseconds advanced.
  EXPECT_EQ(platform::TickCount() - tick, 90'500u);
  // Whole seconds of the 100 ns system time equal the Unix seconds of the new local time shifted
  // by the UTC offset, so that count starts at the Unix epoch.
  EXPECT_EQ(platform::SystemTime100ns() / 10'000'000,
            UnixSecondsOf(CivilTime{2026, 12, 10, 9, 1, 30}, options.clock.utc_offset_minutes));
}

TEST(AgentClockTest, OnlyOneManualClockAtATime) {
  Agent first(Mode::kManual);
  // A second manual agent throws while the first exists; a real-time agent may coexist, but
  // advancing it by hand throws.
  EXPECT_THROW(Agent second(Mode::kManual), std::logic_error);
  Agent real(Mode::kRealTime);
  EXPECT_THROW(real.AdvanceBy(1), std::logic_error);
}

TEST(TimelineTest, KeepsTheNewestEntriesWithinItsLimitAndCountsAndFaultsOfAll) {
  Agent agent(Mode::kManual);
  Timeline& timeline = agent.timeline();
  std::vector<uint64_t> heard;
  // The listener runs on each Append with the entry's sequence number, which starts at 1.
  timeline.SetListener([&heard](const TimelineEntry& entry) { heard.push_back(entry.sequence); });
  // With limit 2 only the two newest entries are kept; the five appends below get sequences 1 to
  // 5.
  timeline.SetHistoryLimit(2);
  timeline.Append(TimelineKind::kFault, u"early fault");
  for (int i = 0; i < 4; ++i) timeline.Append(TimelineKind::kNote, u"note " + Decimal(i));
  timeline.SetListener(nullptr);
  EXPECT_THAT(heard, ElementsAre(1, 2, 3, 4, 5)) << "the listener hears every entry, in order";
  // Of the fault and four notes, only notes 2 and 3 (sequences 4 and 5) remain, yet Count still
  // sees all four notes and Faults still holds the evicted fault.
  const auto kept = timeline.Entries();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].text, u"note 2");
  EXPECT_EQ(kept[1].text, u"note 3");
  EXPECT_EQ(timeline.Count(TimelineKind::kNote), 4u);
  EXPECT_THAT(timeline.Faults(), ElementsAre(u"early fault")) << "faults outlive the history";
  // Only entries with a sequence above 4 are returned, here just the last note.
  EXPECT_THAT(timeline.EntriesAfter(4), ::testing::SizeIs(1));
}

}  // namespace
}  // namespace agent
