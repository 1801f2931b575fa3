// One table of host failures, walked through the built product as the suite's agent drives it: each
// row makes the host fail in one way (before Init or while events arrive), plays the row's events and
// checks what Init and Start answer, the line the product logs, what the user sees, and that nothing
// is left held once the product is stopped and released. A notifier built later adds its rows here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>

#include "agent/components/events_storage_fake.h"
#include "agent/components/ferrix_fake.h"
#include "agent/components/fyr_adapter_fake.h"
#include "agent/components/fyr_statistics_fake.h"
#include "agent/components/ignis_traffic_fake.h"
#include "agent/components/privacy_protection_fake.h"
#include "agent/components/ransomware_recover_fake.h"
#include "agent/components/vshield_peer_fake.h"
#include "agent/components/wifi_agent_fake.h"
#include "agent/firewall.h"
#include "agent/online_banking.h"
#include "agent/traffic.h"
#include "agent/text.h"
#include "components/events_storage.h"
#include "components/ferrix.h"
#include "components/fyr_adapter.h"
#include "components/fyr_statistics.h"
#include "components/ignis_traffic.h"
#include "components/privacy_protection.h"
#include "components/ransomware_recover.h"
#include "components/vshield_peer.h"
#include "components/wifi_agent.h"
#include "host/errors.h"
#include "platform/registry.h"
#include "support/built_files.h"
#include "support/log_capture.h"

namespace {

using ::testing::IsEmpty;

// Each member has a default, so a row sets only what it needs: nothing to arrange, Init and Start
// expected to return 0, no events, no log line and no check.
struct Fault {
  const char* what;
  // Makes the host fail before the product is initialised.
  std::function<void(agent::Agent&)> arrange = [](agent::Agent&) {};
  // Init's expected return value; only 0 lets the test go on to Start and the events.
  uint32_t init = 0;
  uint32_t start = 0;  // not called when Init fails
  // What happens once the product has started (failures that begin later, the events they meet).
  std::function<void(agent::Agent&)> events = [](agent::Agent&) {};
  // The line the product logs for the failure, if any.
  const char* function = nullptr;
  // When null, no log line is checked; `function` is read only together with it.
  const char* message = nullptr;
  // What the user sees afterwards, if the row says.
  std::function<void(agent::Agent&)> check = [](agent::Agent&) {};
};

// From now on, the host answers a lookup of `name` with `code`.
void Refuse(agent::Agent& agent, const char16_t* name, uint32_t code) { agent.components().Refuse(name, code); }

// Runs the agent after raising the event, so any popup exists before the caller checks it.
void Detection(agent::Agent& agent, const char16_t* name) {
  agent.fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, name);
  agent.RunUntilIdle();
}

// Counts every popup shown since the agent started, including ones already closed.
void ExpectShown(agent::Agent& agent, size_t count) { EXPECT_EQ(agent.popups().ShownCount(), count); }

void CameraBlocked(agent::Agent& agent) {
  // Runs the agent so the camera notifier, if it started, has handled the event.
  agent.fake<agent::PrivacyProtectionFake>().RaiseCameraAccess({.display_name = u"Meetly", .event_id = 1});
  agent.RunUntilIdle();
}

// A home network joined; answers its number.
size_t HomeNetwork(agent::Agent& agent) {
  agent::WifiNetwork network;
  network.name = u"Home";
  // The network is marked as home; the fake returns the number it gave this network.
  network.home = 1;
  const size_t number = agent.fake<agent::WifiAgentFake>().RaiseNetwork(network);
  agent.RunUntilIdle();
  return number;
}

// The network's object was deleted once, by the agent's own reference: nobody kept it.
void ExpectDeletedOnce(agent::Agent& agent, size_t network) {
  // An unknown network gives no state, and the ASSERT ends the caller's lambda there.
  const std::optional<agent::WifiNetworkState> state = agent.fake<agent::WifiAgentFake>().State(network);
  ASSERT_TRUE(state.has_value());
  // Exactly one deletion; a count of 2 would mean the object was released twice.
  EXPECT_EQ(state->deletions, 1u);
}

void ProtectedFileBlocked(agent::Agent& agent) {
  agent.fake<agent::FerrixFake>().RaiseBlockedAttempt({.application = u"C:\\Apps\\editor.exe"});
  agent.RunUntilIdle();
}

void PackRestored(agent::Agent& agent) {
  // Runs the agent so the ransomware recovery notifier, if it started, has handled the pack.
  agent.fake<agent::RansomwareRecoverFake>().RaiseRestored({.packid = u"pack-1", .event_id = 3});
  agent.RunUntilIdle();
}

// Only the event id is set; every other field keeps its default.
agent::InfectedMail InfectedMail() {
  agent::InfectedMail mail;
  mail.event_id = u"9";
  return mail;
}

// Only the token is set; the same token is asked again in the firewall row's check.
agent::AlertQuestion FirewallQuestion() {
  agent::AlertQuestion question;
  question.token = "fault";
  return question;
}

// Rows are grouped by where the failure begins: the hub's Init, the hub's Start, each notifier's
// Init, then the event paths once everything has started.
const Fault kFaults[] = {
    // --- The hub's Init: every service it binds ---
    {.what = "no component manager",
     .arrange = [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); },
     .init = winerr::kGenFailure,
     .function = "CBrenwick::Init",
     .message = "Component manager is NULL."},
    {.what = "no event queue",
     .arrange = [](agent::Agent& a) { a.service_host().SetEventQueueAvailable(false); },
     .init = winerr::kGenFailure,
     .function = "CBrenwick::Init",
     .message = "No evt queue"},
    {.what = "serial executor refused",
     .arrange = [](agent::Agent& a) { a.event_queue().RefuseSerialExecutors(8); },
     .init = 8,
     .function = "CBrenwick::Init",
     .message = "No serial exec"},
    {.what = "product information refused",
     .arrange = [](agent::Agent& a) { Refuse(a, u"productinfo", 5); },
     .init = 5,
     .function = "CBrenwick::Init",
     .message = "Failed to get ProductInfo, err: 5"},
    {.what = "popup controller refused",
     .arrange = [](agent::Agent& a) { Refuse(a, u"DialogQueue", 1168); },
     .init = 1168,
     .function = "CBrenwick::Init",
     .message = "Failed to get PopupController, err: 1168"},
    {.what = "elevated operations refused",
     .arrange = [](agent::Agent& a) { Refuse(a, u"ElevatedOperationsClient", 6); },
     .init = 6,
     .function = "CBrenwick::Init",
     .message = "Failed to get elevated operations client, err: 6."},
    {.what = "product state refused",
     .arrange = [](agent::Agent& a) { Refuse(a, u"QvProductStateCtrlClientPlg", 632); },
     .init = 632,
     .function = "CBrenwick::Init",
     .message = "Failed to get IProductStateControllerClient"},
    {.what = "popup result client refused",
     .arrange = [](agent::Agent& a) { Refuse(a, u"eceventsclient", 2); },
     .init = 2,
     .function = "CBrenwick::Init",
     .message = "Failed to init karma notifier"},
    {.what = "string module missing",
     .arrange =
         [](agent::Agent&) {
           // Points the product's string language at a value with no string module; a failed
           // ASSERT inside this lambda ends only the lambda, so the row still runs.
           ASSERT_EQ(platform::registry::WriteString(platform::registry::Hive::kUsers, u".DEFAULT\\Software\\SetID",
                                                     u"wslibsite_lang", u"xx-none"),
                     0u);
         },
     .events = [](agent::Agent& a) { Detection(a, u"english.exe"); },
     .function = "CBrenwick::Init",
     .message = "Failed to load string resource.",
     .check =
         [](agent::Agent& a) {
           // The detection still shows a popup, titled with the English text expanded by the
           // product information.
           ExpectShown(a, 1);
           EXPECT_EQ(a.popups().Shown(0)->pages[0].title, a.product_info().Expand(test::EnglishText(155)))
               << "the module's own English strings stand in";
         }},

    // --- The hub's Start ---
    {.what = "state observer refused",
     .arrange = [](agent::Agent& a) { a.product_state().RefuseRegistration(31); },
     .start = winerr::kGenFailure,
     .function = "CBrenwick::Start",
     .message = "Failed to register to product state"},
    {.what = "every notifier's component refused",
     .arrange =
         [](agent::Agent& a) {
           // All eight components the notifiers look up are refused with the same code.
           Refuse(a, kFyrStatisticsClientName, 1168);
           Refuse(a, kFyrAdapterClientName, 1168);
           Refuse(a, kEventsStorageClientName, 1168);
           Refuse(a, kWifiAgentPluginName, 1168);
           Refuse(a, kPrivacyProtectClientName, 1168);
           Refuse(a, kFerrixClientName, 1168);
           Refuse(a, kRansomwareRecoverClientName, 1168);
           Refuse(a, kIgnisTrafficCommName, 1168);
         },
     // The web traffic notifier needs no component: it alone starts, and still shows the service's
     // popups (the hub's own tests cover a start where no notifier starts).
     .events = [](agent::Agent& a) { agent::PostWebThreat(a, agent::WebThreat{}); },
     .function = "MailScanNotifier::Init",
     .message = "faile get pugin ignis.traffic.comm err=1168",
     .check = [](agent::Agent& a) { ExpectShown(a, 1); }},

    // --- The notifiers' Init: the hub runs the others ---
    {.what = "detection statistics refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kFyrStatisticsClientName, 1168); },
     .events = [](agent::Agent& a) { a.fake<agent::FyrAdapterFake>().RaiseDetection(kFyrDisinfectionStarted); },
     .function = "CVyxNotifier::Init",
     .message = "Failed to get IFyrStatisticsClient: 1168",
     .check = [](agent::Agent& a) { ExpectShown(a, 1); }},
    {.what = "handle groups refused",
     .arrange = [](agent::Agent& a) { a.popups().RefuseHandleGroups(true); },
     .events = [](agent::Agent& a) { Detection(a, u"evil.exe"); },
     .function = "CVyxNotifier::Init",
     .message = "Failed to create HandleGroup",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "detection adapter refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kFyrAdapterClientName, 1168); },
     .events = [](agent::Agent& a) { Detection(a, u"evil.exe"); },
     .function = "DisinfectNotifier::Init",
     .message = "Failed to get fyr com client plugin",
     .check = [](agent::Agent& a) { ExpectShown(a, 1); }},
    {.what = "real-time peer refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kVShieldCommPeerName, 5); },
     .events = [](agent::Agent& a) { a.fake<agent::FyrAdapterFake>().RaiseDetection(kFyrDisinfectionStarted); },
     .function = "DisinfectNotifier::Init",
     .message = "Failed to get VShield com client plugin",
     .check = [](agent::Agent& a) { EXPECT_EQ(a.fake<agent::FyrAdapterFake>().sink_count(), 0u); }},

    {.what = "events storage refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kEventsStorageClientName, 1168); },
     .events = [](agent::Agent& a) { EXPECT_THAT(agent::AskAlert(a, FirewallQuestion()), ::testing::IsEmpty()); },
     .function = "FirewallNotifier::Init",
     .message = "Failed tot get events storage, err: 1168",
     .check = [](agent::Agent& a) { EXPECT_EQ(a.fake<agent::EventsStorageFake>().observer_count(), 0u); }},

    {.what = "Wi-Fi agent refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kWifiAgentPluginName, 1168); },
     .events = [](agent::Agent& a) { ExpectDeletedOnce(a, HomeNetwork(a)); },
     .function = "WifiAdviserNotifier::Init",
     .message = "qv::framework::get_plugin<IWifiAgentPlugin>(qvwfagplg) failed with error 1168",
     .check =
         [](agent::Agent& a) {
           // Without the Wi-Fi agent, no popup shows and the agent is never told that a client is
           // ready.
           ExpectShown(a, 0);
           EXPECT_EQ(a.fake<agent::WifiAgentFake>().ready_calls(), 0u);
         }},
    {.what = "Wi-Fi agent registration refused",
     .arrange = [](agent::Agent& a) { a.fake<agent::WifiAgentFake>().RefuseRegistration(5); },
     .events = [](agent::Agent& a) { ExpectDeletedOnce(a, HomeNetwork(a)); },
     .function = "WifiAdviserNotifier::Init",
     .message = "IWifiAgentPlugin::Register failed",
     .check =
         [](agent::Agent& a) {
           ExpectShown(a, 0);
           EXPECT_EQ(a.fake<agent::WifiAgentFake>().ready_calls(), 0u) << "the agent is not told of a client";
         }},
    {.what = "handle groups refused to the Wi-Fi adviser",
     .arrange = [](agent::Agent& a) { a.popups().RefuseHandleGroups(true); },
     .events = [](agent::Agent& a) { ExpectDeletedOnce(a, HomeNetwork(a)); },
     .function = "WifiAdviserNotifier::Init",
     .message = "popup::PopupController::CreateHandleGroup failed",
     .check = [](agent::Agent& a) { EXPECT_EQ(a.fake<agent::WifiAgentFake>().callback_count(), 0u); }},

    {.what = "privacy protection refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kPrivacyProtectClientName, 1168); },
     .events = [](agent::Agent& a) { CameraBlocked(a); },
     .function = "PrivacyProtect::Camera::CCameraNotifier::Init",
     .message = "Failed to get privprot client plugin",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "camera protection missing",
     .arrange =
         [](agent::Agent& a) {
           // Only the camera interface is missing, so just the camera notifier's Init fails, and
           // only one of the two accesses leads to a popup.
           a.fake<agent::PrivacyProtectionFake>().SetInterfaceMissing(PrivacyProtect::Camera::ICameraProtect::iid,
                                                                      true);
         },
     .events =
         [](agent::Agent& a) {
           CameraBlocked(a);
           // The microphone access is raised with notify set, under its own event id.
           a.fake<agent::PrivacyProtectionFake>().RaiseMicrophoneAccess({.notify = true, .event_id = 2});
           a.RunUntilIdle();
         },
     .function = "PrivacyProtect::Camera::CCameraNotifier::Init",
     .message = "Failed to get camprot interface",
     .check = [](agent::Agent& a) { ExpectShown(a, 1); }},
    {.what = "privacy sinks refused",
     .arrange = [](agent::Agent& a) { a.fake<agent::PrivacyProtectionFake>().FailRegistration(1627); },
     .events = [](agent::Agent& a) { CameraBlocked(a); },
     .function = "PrivacyProtect::Microphone::CMicrophoneNotifier::RegisterMicrophoneEvents",
     .message = "Failed to register camprot events handler",
     .check = [](agent::Agent& a) { EXPECT_EQ(a.fake<agent::PrivacyProtectionFake>().sink_count(), 0u); }},

    {.what = "protected files refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kFerrixClientName, 1168); },
     .events = [](agent::Agent& a) { ProtectedFileBlocked(a); },
     .function = "FerrixNotifier::Init",
     .message = "get plugin ferrixclient err=1168",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "protected files without their applications interface",
     .arrange = [](agent::Agent& a) { a.fake<agent::FerrixFake>().SetInterfaceMissing(true); },
     .events = [](agent::Agent& a) { ProtectedFileBlocked(a); },
     .function = "FerrixNotifier::Init",
     .message = "GetInterface ferrix::iapplications nullptr",
     .check = [](agent::Agent& a) { EXPECT_EQ(a.fake<agent::FerrixFake>().observer_count(), 0u); }},
    {.what = "ransomware recovery refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kRansomwareRecoverClientName, 1168); },
     .events =
         [](agent::Agent& a) {
           // Both the pack and the key event are raised, and neither may show a popup while the
           // component is refused.
           PackRestored(a);
           a.fake<agent::RansomwareRecoverFake>().RaiseKeyRestored();
         },
     .function = "RansomwareRecoverNotifier::Init",
     .message = "get plugin ransomware_recover_client err=1168",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "ransomware recovery without its key events",
     .arrange =
         [](agent::Agent& a) {
           // Only the key events interface is missing; the check expects one popup from the two
           // events.
           a.fake<agent::RansomwareRecoverFake>().SetInterfaceMissing(rwr::isecure_efs_events::iid, true);
         },
     .events =
         [](agent::Agent& a) {
           a.fake<agent::RansomwareRecoverFake>().RaiseKeyRestored();
           PackRestored(a);
         },
     .function = "RansomwareRecoverNotifier::Init",
     .message = "GetInterface rwr::isecure_efs_events nullptr",
     .check = [](agent::Agent& a) { ExpectShown(a, 1); }},

    {.what = "traffic scanner refused",
     .arrange = [](agent::Agent& a) { Refuse(a, kIgnisTrafficCommName, 5); },
     .events =
         [](agent::Agent& a) {
           // The mail notifier has no traffic scanner, but the web threat still shows the one
           // popup counted in the check.
           agent::ReportInfectedMail(a, InfectedMail());
           agent::PostWebThreat(a, agent::WebThreat{});
         },
     .function = "MailScanNotifier::Init",
     .message = "faile get pugin ignis.traffic.comm err=5",
     .check = [](agent::Agent& a) { ExpectShown(a, 1); }},
    {.what = "traffic listener refused",
     .arrange = [](agent::Agent& a) { a.fake<agent::IgnisTrafficFake>().RefuseListener(true); },
     .events = [](agent::Agent& a) { agent::ReportInfectedMail(a, InfectedMail()); },
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "traffic callback refused",
     .arrange = [](agent::Agent& a) { a.fake<agent::IgnisTrafficFake>().RefuseCallback(1627); },
     .events = [](agent::Agent& a) { agent::ReportInfectedMail(a, InfectedMail()); },
     .function = "MailScanNotifier::Init",
     .message = "failed ignis traffic setupListener 1627",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},

    // --- Event paths ---
    {.what = "popups refused for a detection",
     .events =
         [](agent::Agent& a) {
           // The refusal is set in `events`, after Init and Start have succeeded, so only the
           // event path meets it.
           a.popups().RefuseMakeUnique(true);
           Detection(a, u"evil.exe");
         },
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "popups refused for a disinfection",
     .events =
         [](agent::Agent& a) {
           a.popups().RefuseMakeUnique(true);
           a.fake<agent::FyrAdapterFake>().RaiseDetection(kFyrDisinfectionStarted);
         },
     .function = "DisinfectNotifier::OnStartDisinfection",
     .message = "Show popup failed",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "popups refused for a firewall alert",
     .events =
         [](agent::Agent& a) {
           // Even with no popup, the alert answers one entry; the refusal is lifted before the
           // check asks again.
           a.popups().RefuseMakeUnique(true);
           EXPECT_EQ(agent::AskAlert(a, FirewallQuestion()).size(), 1u);
           a.popups().RefuseMakeUnique(false);
         },
     .check =
         [](agent::Agent& a) {
           // The question that showed nothing is asked afresh, and shows its popup now.
           EXPECT_EQ(agent::AskAlert(a, FirewallQuestion()).size(), 1u);
           // One popup in all: the first ask showed nothing.
           ExpectShown(a, 1);
         }},
    {.what = "popups refused for a Wi-Fi network",
     .events =
         [](agent::Agent& a) {
           // With the popup refused, the network object is still released exactly once.
           a.popups().RefuseMakeUnique(true);
           ExpectDeletedOnce(a, HomeNetwork(a));
         },
     .function = "WifiAdviserNotifier::ShowWifiAdviserPopup_HomeNetwork",
     .message = "Invalid popup handle",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "popups refused for a blocked attempt",
     .events =
         [](agent::Agent& a) {
           // Runs through ProtectedFileBlocked, which runs the agent, so the refused show is
           // logged before the check.
           a.popups().RefuseMakeUnique(true);
           ProtectedFileBlocked(a);
         },
     .function = "FerrixPopups::Show",
     .message = "popup::MakeUnique failed",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "popups refused for a restored pack",
     .events =
         [](agent::Agent& a) {
           // Both restore paths are driven, and neither shows a popup while creation is refused.
           a.popups().RefuseMakeUnique(true);
           PackRestored(a);
           a.fake<agent::RansomwareRecoverFake>().RaiseKeyRestored();
         },
     .function = "RansomwareRecoverPopups::ShowSecureEFS",
     .message = "popup::MakeUnique failed",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "popups refused for an infected mail and a web threat",
     .events =
         [](agent::Agent& a) {
           // Both traffic paths are driven with popup creation refused; this row checks no log
           // line.
           a.popups().RefuseMakeUnique(true);
           agent::ReportInfectedMail(a, InfectedMail());
           agent::PostWebThreat(a, agent::WebThreat{});
         },
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
    {.what = "banking popup refused",
     .events =
         [](agent::Agent& a) {
           // The banking alert is sent only after popup creation is refused.
           a.popups().RefuseMakeUnique(true);
           agent::SendBankingAlert(a, {.url = u"https://bank.example/"});
         },
     .check =
         [](agent::Agent& a) {
           ExpectShown(a, 0);
           // The check requires that no record was written for the alert.
           EXPECT_THAT(a.online_banking().Records(), IsEmpty()) << "an alert without its popup is not answered";
         }},
    {.what = "close timer refused",
     .events =
         [](agent::Agent& a) {
           // Timer creation is refused before the start, so the end that follows cannot start the
           // popup's close timer.
           a.event_queue().RefuseTimers(14);
           a.fake<agent::VShieldPeerFake>().RaiseDisinfect(kVShieldDisinfectStarted);
           a.RunUntilIdle();
           // The agent is not run here; the test body runs it after `events` returns.
           a.fake<agent::VShieldPeerFake>().RaiseDisinfect(kVShieldDisinfectEnded);
         },
     .function = "DisinfectNotifier::StartCloseTimer",
     .message = "Failed to start the close timer, err: 14",
     .check =
         [](agent::Agent& a) {
           // The popup was shown once and, without its timer, is closed by the end rather than
           // left on screen.
           ExpectShown(a, 1);
           EXPECT_EQ(a.popups().VisibleCount(), 0u) << "closed at once instead of staying for good";
         }},
    {.what = "drain task refused",
     .events =
         [](agent::Agent& a) {
           // Full screen holds back the detection's popup; posts are refused only after that, so
           // leaving full screen cannot post the task that would show the held popup.
           a.product_state().SetFullScreen(true);
           a.RunUntilIdle();
           Detection(a, u"held.exe");
           a.event_queue().RefusePosts(1460);
           a.product_state().SetFullScreen(false);
         },
     .function = "CBrenwick::ShowPostponedNotifications",
     .message = "Failed to post the task, err: 1460",
     .check = [](agent::Agent& a) { ExpectShown(a, 0); }},
};

// The agent runs in manual mode, and the log capture lasts for the whole test, from arrange to
// shutdown.
class FaultTableTest : public ::testing::TestWithParam<Fault> {
 protected:
  agent::Agent agent_{agent::Mode::kManual};
  test::LogCapture log_;
};

TEST_P(FaultTableTest, AnswersLogsAndLeavesNothingHeld) {
  const Fault& fault = GetParam();
  // `arrange` runs before the library is loaded, so Init already meets the failure.
  fault.arrange(agent_);
  // Loads the built product library, not a fake.
  agent::Product product = agent_.LoadProduct(test::BuiltFile(test::LibraryFile(u"brenwick.dll")));
  // When loading fails, the test stops here and streams the loader's error.
  ASSERT_TRUE(product) << agent::ToUtf8(product.load_error());
  EXPECT_EQ(product.Init(), fault.init);
  // When Init fails, Start and the row's events are skipped.
  if (fault.init == 0) {
    EXPECT_EQ(product.Start(), fault.start);
    // Lets the tasks that Start posted finish before the row's events arrive.
    agent_.RunUntilIdle();
    fault.events(agent_);
    agent_.RunUntilIdle();
  }
  if (fault.message != nullptr) {
    EXPECT_TRUE(log_.Has(fault.function, fault.message)) << fault.function << ": " << fault.message;
  }
  // The check runs even when Init failed, so a row can check what a product that never started
  // shows.
  fault.check(agent_);

  product.Stop();
  product.UnInit();
  // Runs the tasks posted by Stop and UnInit, so the counts below are read after they have
  // finished.
  agent_.RunUntilIdle();
  // After stopping, the product must hold no observer, executor, running timer, handle group or
  // visible popup.
  EXPECT_EQ(agent_.product_state().ObserverCount(), 0u);
  EXPECT_EQ(agent_.event_queue().ExecutorCount(), 0u);
  EXPECT_EQ(agent_.event_queue().RunningTimerCount(), 0u);
  EXPECT_EQ(agent_.popups().GroupCount(), 0u);
  EXPECT_EQ(agent_.popups().VisibleCount(), 0u);
  // Released before shutdown, so the shutdown report sees the product's last reference already
  // gone.
  product.Release();
  const agent::ShutdownReport report = agent_.Shutdown();
  EXPECT_THAT(report.leaks, IsEmpty());
  EXPECT_THAT(report.faults, IsEmpty());
}

// gtest requires each parameter name to be unique and made only of letters, digits and
// underscores, so each row's `what` is mapped to that form; two rows whose `what` maps to the same
// name would clash.
INSTANTIATE_TEST_SUITE_P(EveryHostFailure, FaultTableTest, ::testing::ValuesIn(kFaults), [](const auto& info) {
  std::string name = info.param.what;
  // The cast to unsigned char keeps isalnum defined for negative char values; everything but
  // letters and digits becomes '_', so "Wi-Fi agent refused" becomes "Wi_Fi_agent_refused".
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace
