/*
 * Drives a CBrenwick hub built over test notifiers inside a manual-mode agent that supplies the
 * service host, components, event queue, product state, popups and result sink. Each test goes
 * Init, Start, calls into the hub, then Stop, UnInit and destruction. ExpectNothingHeld and a
 * clean agent Shutdown then check that every component reference, serial executor and state
 * observer was given back. Busy state comes from product state changes, settings responses or
 * OnStateChanged, and ShowNotification's mode then decides whether a popup is postponed, discarded
 * or shown anyway. HubStringTest covers string loading and placeholder expansion through the
 * product info service.
 */
#include "hub/brenwick.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "agent/text.h"
#include "common/text_utils.h"
#include "support/built_files.h"
#include "support/log_capture.h"
#include "support/test_notifier.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The component names ExpectNothingHeld checks for outstanding references; the Init failure cases
// refuse each of them.
constexpr const char16_t* kServices[] = {u"productinfo", u"DialogQueue", u"ElevatedOperationsClient",
                                         u"QvProductStateCtrlClientPlg", u"eceventsclient"};

class HubTest : public ::testing::Test {
 protected:
  // A hub with `init_results.size()` test notifiers, each answering its result to Init.
  void MakeHub(std::vector<uint32_t> init_results) {
    // Cleared so that MakeHub called again in one test indexes only the new notifiers.
    logs_.clear();
    for (size_t i = 0; i < init_results.size(); ++i) logs_.push_back(std::make_shared<test::NotifierLog>());
    // The test and the notifiers share each log, so the counts stay readable after the hub
    // destroys a notifier.
    hub_ = std::make_unique<CBrenwick>(test::MakeNotifiers(logs_, init_results));
  }

  // A started hub with one running notifier; answers the hub interface the notifier was given.
  INotificationsInternal& StartedHub() {
    MakeHub({0});
    // Notifiers are initialized inside Start, not Init. Draining afterwards lets anything Start
    // posted run. The notifier stores the hub interface it was given in its log.
    EXPECT_EQ(hub_->Init(&agent_.service_host()), 0u);
    EXPECT_EQ(hub_->Start(), 0u);
    agent_.RunUntilIdle();
    return *logs_[0]->internal;
  }

  popup::Handle* NewPopup(const std::u16string& title) {
    auto* controller = hub_->GetPopupController();
    // Registers the popup type on first use and caches it in type_; 0 means none yet.
    // StopAndRelease unregisters it.
    popup::Handle* handle = controller->MakeUnique(type_ != 0 ? type_ : (type_ = controller->RegisterPopupType()));
    handle->Page(type_).SetTitle(title.c_str());
    return handle;
  }

  // Shows a fresh popup with `mode` and gives back the caller's reference, as notifiers do.
  uint32_t ShowNew(const std::u16string& title, uint32_t mode) {
    popup::Handle* handle = NewPopup(title);
    const uint32_t result = hub_->ShowNotification(handle, mode);
    // Releases the caller's reference right after the show, so any reference left later belongs to
    // the hub.
    hub_->GetPopupController()->Release(handle);
    return result;
  }

  // Titles of the popups shown, in show order.
  std::vector<std::u16string> ShownTitles() {
    // Sized to the shown count, with each shown popup placed at its shown index. Popups never
    // shown are skipped, and at() throws on an index past the count.
    std::vector<std::u16string> titles(agent_.popups().ShownCount());
    for (const auto& popup : agent_.popups().Popups()) {
      if (popup.shown_index) titles.at(*popup.shown_index) = popup.OwnPage()->title;
    }
    return titles;
  }

  void StopAndRelease() {
    // Stop, unregister, UnInit and destroy, then drain, so cleanup the hub posted has run before a
    // Shutdown check.
    hub_->Stop();
    if (type_ != 0) hub_->GetPopupController()->UnregisterPopupType(type_);
    hub_->UnInit();
    hub_.reset();
    agent_.RunUntilIdle();
  }

  void ExpectNothingHeld() {
    // Each listed component must have no outstanding reference.
    for (const char16_t* name : kServices) EXPECT_EQ(agent_.components().Outstanding(name), 0u) << agent::ToUtf8(name);
    EXPECT_EQ(agent_.event_queue().ExecutorCount(), 0u);
    EXPECT_EQ(agent_.product_state().ObserverCount(), 0u);
  }

  agent::Agent agent_{agent::Mode::kManual};
  std::vector<std::shared_ptr<test::NotifierLog>> logs_;
  std::unique_ptr<CBrenwick> hub_;
  popup::PopupType type_ = 0;
};

// One Init failure: `what` names the case, `arrange` breaks one agent service, and `expected` is
// the code Init must answer.
struct InitFailure {
  const char* what;
  std::function<void(agent::Agent&)> arrange;
  uint32_t expected;
};

class HubInitFailureTest : public HubTest, public ::testing::WithParamInterface<InitFailure> {};

TEST_P(HubInitFailureTest, AnswersItsCodeAndGivesEverythingBack) {
  GetParam().arrange(agent_);
  MakeHub({0});
  // Init passes a component's refusal code on unchanged, and answers 31 when the host lacks the
  // component manager or the event queue.
  EXPECT_EQ(hub_->Init(&agent_.service_host()), GetParam().expected);
  ExpectNothingHeld();
  // A failed Init must have undone whatever it had already acquired, and started no notifier.
  EXPECT_EQ(logs_[0]->inits, 0) << "no notifier runs after a failed Init";
  hub_.reset();
  EXPECT_TRUE(agent_.Shutdown().clean());
}

INSTANTIATE_TEST_SUITE_P(
    EachService, HubInitFailureTest,
    ::testing::Values(
        InitFailure{"no component manager",
                    [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); }, 31},
        InitFailure{"no event queue", [](agent::Agent& a) { a.service_host().SetEventQueueAvailable(false); }, 31},
        InitFailure{"no serial executor", [](agent::Agent& a) { a.event_queue().RefuseSerialExecutors(8); }, 8},
        InitFailure{"productinfo refused", [](agent::Agent& a) { a.components().Refuse(u"productinfo", 5); }, 5},
        InitFailure{"popup controller refused", [](agent::Agent& a) { a.components().Refuse(u"DialogQueue", 1168); },
                    1168},
        InitFailure{"elevated operations refused",
                    [](agent::Agent& a) { a.components().Refuse(u"ElevatedOperationsClient", 6); }, 6},
        InitFailure{"product state refused",
                    [](agent::Agent& a) { a.components().Refuse(u"QvProductStateCtrlClientPlg", 632); }, 632},
        InitFailure{"karma client refused", [](agent::Agent& a) { a.components().Refuse(u"eceventsclient", 2); }, 2}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Test names allow only letters, digits and underscores, so "no component manager" becomes
      // "no_component_manager".
      for (auto& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(HubTest, InitWithoutServiceHostAnswers160) {
  MakeHub({0});
  // A null service host answers 160 before anything is acquired.
  EXPECT_EQ(hub_->Init(nullptr), 160u);
  ExpectNothingHeld();
}

TEST_F(HubTest, StartDestroysNotifiersThatFailAndRunsTheOthers) {
  // The middle notifier answers 87 from its Init.
  MakeHub({0, 87, 0});
  ASSERT_EQ(hub_->Init(&agent_.service_host()), 0u);
  EXPECT_EQ(hub_->Start(), 0u);
  for (const auto& log : logs_) EXPECT_EQ(log->inits, 1);
  int destroyed_at_start = 0;
  for (const auto& log : logs_) destroyed_at_start += log->destroyed;
  EXPECT_EQ(destroyed_at_start, 1) << "the failing notifier is destroyed at once";

  hub_->Stop();
  // Only notifiers that started, those whose log holds a hub interface, are uninitialized by Stop.
  for (const auto& log : logs_) EXPECT_EQ(log->uninits, log->internal != nullptr ? 1 : 0);
  hub_->UnInit();
  // UnInit destroys the remaining notifiers, so each is destroyed exactly once overall.
  for (const auto& log : logs_) EXPECT_EQ(log->destroyed, 1);
  ExpectNothingHeld();
}

TEST_F(HubTest, ANotifierWhoseInitThrowsHasFailedToStartAndTheExceptionStaysInTheModule) {
  test::LogCapture log;
  // The first notifier throws from Init. Start catches and logs the exception and treats that
  // notifier as failed.
  MakeHub({test::kThrowFromInit, 0});
  ASSERT_EQ(hub_->Init(&agent_.service_host()), 0u);
  EXPECT_EQ(hub_->Start(), 0u);
  EXPECT_TRUE(log.Has("CBrenwick::Start", "exception: the notifier's Init threw"));
  EXPECT_TRUE(log.Has("CBrenwick::Start", "A Plugin failed to start"));
  int destroyed_at_start = 0;
  for (const auto& one : logs_) destroyed_at_start += one->destroyed;
  EXPECT_EQ(destroyed_at_start, 1);
  hub_->Stop();
  hub_->UnInit();
  ExpectNothingHeld();
}

TEST_F(HubTest, StartFailsWith1627WhenNoNotifierStartsAndHasStoppedItself) {
  // Both notifiers fail, so Start answers 1627 and has already stopped itself.
  MakeHub({87, 5});
  ASSERT_EQ(hub_->Init(&agent_.service_host()), 0u);
  EXPECT_EQ(hub_->Start(), 1627u);
  EXPECT_EQ(agent_.product_state().ObserverCount(), 0u) << "Stop unregistered the observer";
  EXPECT_EQ(agent_.event_queue().ExecutorCount(), 0u) << "Stop destroyed the serial executor";
  for (const auto& log : logs_) EXPECT_EQ(log->uninits, 0);
  hub_->Stop();  // a host that stops it once more changes nothing
  hub_->UnInit();
  ExpectNothingHeld();
  hub_.reset();
  EXPECT_TRUE(agent_.Shutdown().clean()) << "no observer was unregistered twice";
}

TEST_F(HubTest, StartFailsWhenTheProductStateRefusesTheObserver) {
  MakeHub({0});
  ASSERT_EQ(hub_->Init(&agent_.service_host()), 0u);
  // Armed after Init, so registration happens in Start before any notifier Init. Start answers the
  // refusal code and no notifier is initialized.
  agent_.product_state().RefuseRegistration(1460);
  EXPECT_EQ(hub_->Start(), 1460u);
  EXPECT_EQ(logs_[0]->inits, 0);
  // No Stop here: UnInit alone gives everything back after a failed Start.
  hub_->UnInit();
  ExpectNothingHeld();
}

TEST_F(HubTest, WhileAProfileIsActiveThe20NewestPostponedPopupsWaitAndDrainInArrivalOrder) {
  INotificationsInternal& hub = StartedHub();
  agent_.product_state().SetProfileState(kProfileStateActive);
  agent_.RunUntilIdle();

  // Each postponed show answers 0 while the profile is active. The hub keeps only the newest 20,
  // so popups 1 to 5 are closed.
  for (uint64_t i = 1; i <= 25; ++i) EXPECT_EQ(ShowNew(common::ToDecimal(i), kShowPostponeWhileBusy), 0u);
  (void)hub;
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  std::vector<std::u16string> closed;
  for (const auto& popup : agent_.popups().Popups()) {
    if (!popup.closed_reason.empty()) closed.push_back(popup.OwnPage()->title);
  }
  EXPECT_THAT(closed, ElementsAre(u"1", u"2", u"3", u"4", u"5")) << "the oldest are dropped first";

  // Going inactive posts the drain; after RunUntilIdle, 6 to 25 are shown in arrival order.
  agent_.product_state().SetProfileState(kProfileStateInactive);
  agent_.RunUntilIdle();
  std::vector<std::u16string> expected;
  for (uint64_t i = 6; i <= 25; ++i) expected.push_back(common::ToDecimal(i));
  EXPECT_EQ(ShownTitles(), expected);
  StopAndRelease();
  EXPECT_TRUE(agent_.Shutdown().clean());
}

TEST_F(HubTest, BusyModesDiscardOrForceAndFullScreenIsBusyToo) {
  INotificationsInternal& hub = StartedHub();
  agent_.product_state().SetFullScreen(true);
  agent_.RunUntilIdle();
  // As these tests show, a show answers 0 when postponed, 1 when discarded and 2 when shown. Full
  // screen counts as busy, and an unknown mode such as 7 shows anyway.
  EXPECT_EQ(ShowNew(u"discarded", kShowDiscardWhileBusy), 1u);
  EXPECT_EQ(ShowNew(u"forced", kShowForce), 2u);
  EXPECT_EQ(ShowNew(u"any other mode forces", 7), 2u);
  EXPECT_THAT(ShownTitles(), ElementsAre(u"forced", u"any other mode forces"));

  agent_.product_state().SetFullScreen(false);
  agent_.RunUntilIdle();
  // Once full screen ends, the discard mode shows the popup.
  EXPECT_EQ(ShowNew(u"free", kShowDiscardWhileBusy), 2u);
  (void)hub;
  StopAndRelease();
  EXPECT_TRUE(agent_.Shutdown().clean());
}

TEST_F(HubTest, FullScreenFromTheSettingsResponseHoldsPopupsBack) {
  StartedHub();
  // Value-initialized, so every other setting is zero.
  ProductSettings settings{};
  settings.full_screen_mode = 1;
  hub_->OnGetSettingsResponse(&settings);
  EXPECT_EQ(ShowNew(u"held", kShowPostponeWhileBusy), 0u);
  settings.full_screen_mode = 0;
  hub_->OnGetSettingsResponse(&settings);
  agent_.RunUntilIdle();
  EXPECT_THAT(ShownTitles(), ElementsAre(u"held"));
  StopAndRelease();
}

TEST_F(HubTest, ProfileStatesTwoAndThreeAreBusyOneAndFourAreNot) {
  StartedHub();
  // Each pair sets a profile state, then checks a discard-mode show: state 2 answers 1 (discarded)
  // and state 1 answers 2 (shown).
  for (const auto& [state, busy] :
       std::vector<std::pair<uint32_t, bool>>{{2, true}, {1, false}, {3, true}, {4, false}}) {
    const ProductState record{1, state};
    hub_->OnStateChanged(&record, u"");
    EXPECT_EQ(ShowNew(u"probe", kShowDiscardWhileBusy), busy ? 1u : 2u) << "state " << state;
  }
  StopAndRelease();
}

TEST_F(HubTest, APopupShownWhileFreeGoesAheadOfThoseStillWaitingForTheDrain) {
  StartedHub();
  const ProductState active{1, kProfileStateActive};
  const ProductState inactive{1, kProfileStateInactive};
  hub_->OnStateChanged(&active, u"");
  EXPECT_EQ(ShowNew(u"waiting", kShowPostponeWhileBusy), 0u);
  hub_->OnStateChanged(&inactive, u"");  // posts the drain, which has not run yet
  // The hub is free now, so this popup shows at once, ahead of "waiting", which only shows when
  // the posted drain runs.
  EXPECT_EQ(ShowNew(u"at once", kShowPostponeWhileBusy), 2u);
  agent_.RunUntilIdle();
  EXPECT_THAT(ShownTitles(), ElementsAre(u"at once", u"waiting"));
  StopAndRelease();
}

TEST_F(HubTest, AfterStopEveryShowClosesItsPopupAndPostponedOnesAreReleased) {
  StartedHub();
  const ProductState active{1, kProfileStateActive};
  hub_->OnStateChanged(&active, u"");
  EXPECT_EQ(ShowNew(u"waiting", kShowPostponeWhileBusy), 0u);
  // Stops with one popup still postponed.
  hub_->Stop();
  // After Stop, every mode answers 1 and closes its popup. The postponed one is released as well,
  // so every popup ends with no reference.
  for (uint32_t mode : {0u, 1u, 2u}) EXPECT_EQ(ShowNew(u"late", mode), 1u);
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  for (const auto& popup : agent_.popups().Popups()) EXPECT_EQ(popup.references, 0u);
  // Done by hand instead of through StopAndRelease, since Stop has already run.
  hub_->GetPopupController()->UnregisterPopupType(type_);
  hub_->UnInit();
  hub_.reset();
  EXPECT_TRUE(agent_.Shutdown().clean());
}

TEST_F(HubTest, PopupResultsReachTheSinkByNameAndUnknownOnesAreNotSent) {
  INotificationsInternal& hub = StartedHub();
  // Results 0 and 4, and a null result, have no name: they answer 31 and send nothing. Results 1,
  // 2 and 3 are sent as "closed", "expired" and "interacted".
  for (uint32_t result : {0u, 4u}) EXPECT_EQ(hub.ReportPopupResult(7, 34, &result), 31u);
  EXPECT_EQ(hub.ReportPopupResult(7, 34, nullptr), 31u);
  for (uint32_t result : {1u, 2u, 3u}) EXPECT_EQ(hub.ReportPopupResult(7, 34, &result), 0u);
  std::vector<std::u16string> names;
  for (const auto& report : agent_.popup_results().Reports()) {
    // Every report has kind 3 and carries the notifier and popup codes unchanged.
    EXPECT_EQ(report.kind, 3u);
    EXPECT_EQ(report.notifier_code, 7u);
    EXPECT_EQ(report.popup_code, 34u);
    names.push_back(report.result);
  }
  EXPECT_THAT(names, ElementsAre(u"closed", u"expired", u"interacted"));
  agent_.popup_results().SetAnswer(1460);
  const uint32_t closed = kPopupResultClosed;
  EXPECT_EQ(hub.ReportPopupResult(1, 54, &closed), 1460u) << "the sink's answer is passed on";
  StopAndRelease();
}

TEST_F(HubTest, WithoutAnEventSinkNothingIsReported) {
  agent_.popup_results().SetSinkAvailable(false);
  INotificationsInternal& hub = StartedHub();
  const uint32_t closed = kPopupResultClosed;
  // Without a sink, the report answers 31 and nothing is recorded.
  EXPECT_EQ(hub.ReportPopupResult(7, 34, &closed), 31u);
  EXPECT_THAT(agent_.popup_results().Reports(), IsEmpty());
  StopAndRelease();
}

TEST_F(HubTest, RegistryWritesGoThroughTheElevatedOperations) {
  INotificationsInternal& hub = StartedHub();
  const RegValueRecord record{RegHive::kCurrentUser, u"Software\\Test", u"value", RegValueType::kDword, nullptr, 42};
  // A true result means the request reached the elevated operations client, even when the save
  // itself fails.
  EXPECT_TRUE(hub.SaveRegKey(&record));
  EXPECT_TRUE(hub.SaveRegKeyAsync(&record));
  agent_.elevated_operations().FailSaves(true);
  EXPECT_TRUE(hub.SaveRegKey(&record)) << "true means the request reached the client";
  // All three requests are recorded, including the failing one: the first is synchronous, the
  // second asynchronous, and the DWORD value is copied through.
  ASSERT_EQ(agent_.elevated_operations().Writes().size(), 3u);
  EXPECT_FALSE(agent_.elevated_operations().Writes()[0].async);
  EXPECT_TRUE(agent_.elevated_operations().Writes()[1].async);
  EXPECT_EQ(agent_.elevated_operations().Writes()[0].dword_value, 42u);

  // Without registry operations, both calls answer false and no request is recorded.
  agent_.elevated_operations().SetRegistryOperationsAvailable(false);
  EXPECT_FALSE(hub.SaveRegKey(&record));
  EXPECT_FALSE(hub.SaveRegKeyAsync(&record));
  EXPECT_EQ(agent_.elevated_operations().Writes().size(), 3u);
  StopAndRelease();
}

}  // namespace

namespace {

// Strings come from the English string module next to the test program; string 157 holds the
// placeholder "<#ProductName>", string 163 holds none.
class HubStringTest : public HubTest {
 protected:
  static constexpr uint32_t kWithPlaceholder = 157;
  static constexpr uint32_t kPlain = 163;
};

TEST_F(HubStringTest, PlaceholdersExpandThroughAGrowingBuffer) {
  INotificationsInternal& hub = StartedHub();
  const std::u16string loaded = test::EnglishText(kWithPlaceholder);
  agent_.product_info().SetPlaceholder(u"ProductName", u"Brenwick Total Security");
  const std::u16string expanded = hub.LoadString(kWithPlaceholder);
  EXPECT_EQ(expanded.find(u"<#"), std::u16string::npos);
  // The expanded text starts with the product name and keeps no "<#" placeholder.
  EXPECT_EQ(expanded.rfind(u"Brenwick Total Security", 0), 0u);

  // A long expansion needs several rounds: each offers half as much again, up to 10 x length + 64.
  const std::u16string long_name(500, u'x');
  agent_.product_info().SetPlaceholder(u"ProductName", long_name);
  const auto before = agent_.product_info().OfferedCapacities().size();
  const std::u16string grown = hub.LoadString(kWithPlaceholder);
  ASSERT_EQ(grown.rfind(long_name, 0), 0u);
  const auto offered = agent_.product_info().OfferedCapacities();
  // More than one new offer shows that expansion took several rounds.
  ASSERT_GT(offered.size() - before, 1u);
  const size_t length = loaded.size();
  // For a loaded length of 40: the first offer is (3*40+1)/2 = 60, then 90, then 135, and so on,
  // never above 10*40+64 = 464.
  EXPECT_EQ(offered[before], (3 * length + 1) / 2);
  for (size_t i = before + 1; i < offered.size(); ++i) EXPECT_EQ(offered[i], (3 * offered[i - 1] + 1) / 2);
  EXPECT_LE(offered.back(), 10 * length + 64);
  StopAndRelease();
}

TEST_F(HubStringTest, AnExpansionTooLongToFitKeepsTheLoadedText) {
  INotificationsInternal& hub = StartedHub();
  const std::u16string loaded = test::EnglishText(kWithPlaceholder);
  // An expansion 20 times the loaded length cannot fit under the 10 x length + 64 limit, so the
  // hub gives up and answers the loaded text with its placeholder.
  agent_.product_info().SetPlaceholder(u"ProductName", std::u16string(20 * loaded.size(), u'x'));
  EXPECT_EQ(hub.LoadString(kWithPlaceholder), loaded);
  StopAndRelease();
}

TEST_F(HubStringTest, TextsWithoutPlaceholdersOrTooShortAreNotExpanded) {
  INotificationsInternal& hub = StartedHub();
  const auto before = agent_.product_info().OfferedCapacities().size();
  EXPECT_EQ(hub.LoadString(kPlain), test::EnglishText(kPlain));
  // An unknown id loads as an empty string.
  EXPECT_EQ(hub.LoadString(999999), u"") << "an unknown id";
  // Neither load offered a buffer to the product info service.
  EXPECT_EQ(agent_.product_info().OfferedCapacities().size(), before);
  StopAndRelease();
}

}  // namespace
