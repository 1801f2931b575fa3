// The threat notifiers' Init failures: each answers its code and leaves nothing registered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/events_storage_fake.h"
#include "agent/components/ignis_traffic_fake.h"
#include "notifiers/threats/amsi_notifier.h"
#include "notifiers/threats/disinfect_notifier.h"
#include "notifiers/threats/http_notifier.h"
#include "notifiers/threats/mail_scan_notifier.h"
#include "notifiers/threats/vshield_notifier.h"
#include "notifiers/threats/vyx_notifier.h"
#include "support/notifier_init.h"

namespace {

using test::CaseName;
using test::InitCase;
using test::kNothing;
using test::NotifierInitTest;

// These are setup steps shared by several suites. In turn, the service host reports no component
// manager, the component lookup refuses the events storage client with 1168, and the events
// storage refuses observers.
const auto kNoComponentManager = [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); };
const auto kStorageRefused = [](agent::Agent& a) { a.components().Refuse(kEventsStorageClientName, 1168); };
const auto kObserversRefused = [](agent::Agent& a) { a.fake<agent::EventsStorageFake>().RefuseObservers(true); };

using VyxInitTest = NotifierInitTest<CVyxNotifier>;
// Run is given the function name that the log checks look under for the expected message.
TEST_P(VyxInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("CVyxNotifier::Init"); }
// Each InitCase gives a name, whether the hub and whether the service host are passed as null, a
// setup step run on the agent, the code Init must return, and the log message expected, or nullptr
// where none is named. Vyx returns 160 for either null pointer and for a missing component
// manager, but passes a refused statistics client's own code, 1168, through.
INSTANTIATE_TEST_SUITE_P(
    Cases, VyxInitTest,
    ::testing::Values(InitCase{"runs", false, false, kNothing, 0, nullptr},
                      InitCase{"no hub", true, false, kNothing, 160, "The parent is NULL."},
                      InitCase{"no service host", false, true, kNothing, 160, "The ServMain is NULL."},
                      InitCase{"no component manager", false, false, kNoComponentManager, 160, nullptr},
                      InitCase{"component refused", false, false,
                               [](agent::Agent& a) { a.components().Refuse(kFyrStatisticsClientName, 1168); }, 1168,
                               "Failed to get IFyrStatisticsClient: 1168"}),
    CaseName);

using DisinfectInitTest = NotifierInitTest<DisinfectNotifier>;
TEST_P(DisinfectInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("DisinfectNotifier::Init"); }
// Disinfect returns 160 for a null pointer and 31 when the component manager or the event queue is
// missing. A refused adapter or peer plugin passes its own code, 5 or 632, so the result tells
// which lookup failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisinfectInitTest,
    ::testing::Values(InitCase{"runs", false, false, kNothing, 0, nullptr},
                      InitCase{"no hub", true, false, kNothing, 160, "pointer to notifications is null"},
                      InitCase{"no service host", false, true, kNothing, 160, "ServMain is null"},
                      InitCase{"no component manager", false, false, kNoComponentManager, 31,
                               "failed to get component manager"},
                      InitCase{"no event queue", false, false,
                               [](agent::Agent& a) { a.service_host().SetEventQueueAvailable(false); }, 31, nullptr},
                      InitCase{"adapter refused", false, false,
                               [](agent::Agent& a) { a.components().Refuse(kFyrAdapterClientName, 5); }, 5,
                               "Failed to get fyr com client plugin"},
                      InitCase{"peer refused", false, false,
                               [](agent::Agent& a) { a.components().Refuse(kVShieldCommPeerName, 632); }, 632,
                               "Failed to get VShield com client plugin"}),
    CaseName);

using AmsiInitTest = NotifierInitTest<AmsiNotifier>;
TEST_P(AmsiInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("AmsiNotifier::Init"); }
// Amsi returns 87 for either null pointer, with no message named. A missing component manager and
// a refused events storage share one message that carries the code, 31 or 1168, and a refused
// observer returns 31.
INSTANTIATE_TEST_SUITE_P(Cases, AmsiInitTest,
                         ::testing::Values(InitCase{"runs", false, false, kNothing, 0, nullptr},
                                           InitCase{"no hub", true, false, kNothing, 87, nullptr},
                                           InitCase{"no service host", false, true, kNothing, 87, nullptr},
                                           InitCase{"no component manager", false, false, kNoComponentManager, 31,
                                                    "Failed to get pluginEventsStorage: err = 31"},
                                           InitCase{"storage refused", false, false, kStorageRefused, 1168,
                                                    "Failed to get pluginEventsStorage: err = 1168"},
                                           InitCase{"observer refused", false, false, kObserversRefused, 31,
                                                    "Failed to register events storage event handler"}),
                         CaseName);

using VShieldInitTest = NotifierInitTest<VShieldNotifier>;
TEST_P(VShieldInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("VShieldNotifier::Init"); }
// VShield returns 31 for each null pointer, a failed handle group and a missing component manager.
// It passes a refused storage's 1168 through, and still returns 0 when the storage refuses its
// observer.
INSTANTIATE_TEST_SUITE_P(
    Cases, VShieldInitTest,
    ::testing::Values(
        InitCase{"runs", false, false, kNothing, 0, nullptr},
        InitCase{"no hub", true, false, kNothing, 31, "INotificationsInteral is null!"},
        InitCase{"no service host", false, true, kNothing, 31, "IServMain is null!"},
        InitCase{"no handle group", false, false, [](agent::Agent& a) { a.popups().RefuseHandleGroups(true); }, 31,
                 "Failed to create Handle Group"},
        InitCase{"no component manager", false, false, kNoComponentManager, 31, "Component manager is null!"},
        InitCase{"storage refused", false, false, kStorageRefused, 1168, "Failed to get EventsStorageClient: 1168"},
        // The storage's answer is not the notifier's.
        InitCase{"observer refused", false, false, kObserversRefused, 0, nullptr}),
    CaseName);

using MailScanInitTest = NotifierInitTest<MailScanNotifier>;
TEST_P(MailScanInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("MailScanNotifier::Init"); }
// MailScan logs the same message and returns 87 for either null pointer. The refused traffic
// plugin passes 1168 through, while a refused listener or callback returns 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailScanInitTest,
    ::testing::Values(
        InitCase{"runs", false, false, kNothing, 0, nullptr},
        InitCase{"no hub", true, false, kNothing, 87, "pServMain is nullptr"},
        InitCase{"no service host", false, true, kNothing, 87, "pServMain is nullptr"},
        InitCase{"no component manager", false, false, kNoComponentManager, 31, "GetComponentManager return nullptr"},
        InitCase{"component refused", false, false,
                 [](agent::Agent& a) { a.components().Refuse(kIgnisTrafficCommName, 1168); }, 1168,
                 "faile get pugin ignis.traffic.comm err=1168"},
        // Without a listener the notifier runs deaf; a refused callback is only logged.
        InitCase{"no listener", false, false,
                 [](agent::Agent& a) { a.fake<agent::IgnisTrafficFake>().RefuseListener(true); }, 0, nullptr},
        InitCase{"callback refused", false, false,
                 [](agent::Agent& a) { a.fake<agent::IgnisTrafficFake>().RefuseCallback(5); }, 0,
                 "failed ignis traffic setupListener 5"}),
    CaseName);

// The web traffic notifier always starts: without a hub or a handle group it shows nothing.
using HttpInitTest = NotifierInitTest<HttpNotifier>;
TEST_P(HttpInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("HttpNotifier::Init"); }
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpInitTest,
    ::testing::Values(InitCase{"runs", false, false, kNothing, 0, nullptr},
                      InitCase{"no hub", true, false, kNothing, 0, nullptr},
                      InitCase{"no service host", false, true, kNothing, 0, nullptr},
                      InitCase{"no handle group", false, false,
                               [](agent::Agent& a) { a.popups().RefuseHandleGroups(true); }, 0, nullptr}),
    CaseName);

// Its stop gives back the popup types and the handle group at once, not only when it is destroyed.
TEST(HttpNotifierStopTest, UnInitUnregistersThePopupTypesAndDestroysTheGroup) {
  agent::Agent agent(agent::Mode::kManual);
  // The hub is started before the baselines are taken, so the counts below measure only what the
  // notifier adds.
  test::StartedHub hub(agent);
  const size_t types = agent.popups().RegisteredTypeCount();
  const size_t groups = agent.popups().GroupCount();
  HttpNotifier notifier;
  // Init with both pointers returns 0 and adds three popup types and one handle group.
  ASSERT_EQ(notifier.Init(&hub.internal(), &agent.service_host()), 0u);
  EXPECT_EQ(agent.popups().RegisteredTypeCount(), types + 3);
  EXPECT_EQ(agent.popups().GroupCount(), groups + 1);
  // UnInit alone, with the notifier still alive, brings both counts back to their baselines.
  notifier.UnInit();
  EXPECT_EQ(agent.popups().RegisteredTypeCount(), types);
  EXPECT_EQ(agent.popups().GroupCount(), groups);
}

}  // namespace
