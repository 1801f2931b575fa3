// The threat notifiers' Init failures: each answers its code and leaves nothing registered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "notifiers/threats/disinfect_notifier.h"
#include "notifiers/threats/vyx_notifier.h"
#include "support/notifier_init.h"

namespace {

using test::CaseName;
using test::InitCase;
using test::kNothing;
using test::NotifierInitTest;

using VyxInitTest = NotifierInitTest<CVyxNotifier>;
TEST_P(VyxInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("CVyxNotifier::Init"); }
INSTANTIATE_TEST_SUITE_P(
    Cases, VyxInitTest,
    ::testing::Values(InitCase{"runs", false, false, kNothing, 0, nullptr},
                      InitCase{"no hub", true, false, kNothing, 160, "The parent is NULL."},
                      InitCase{"no service host", false, true, kNothing, 160, "The ServMain is NULL."},
                      InitCase{"no component manager", false, false,
                               [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); }, 160,
                               nullptr},
                      InitCase{"component refused", false, false,
                               [](agent::Agent& a) { a.components().Refuse(kFyrStatisticsClientName, 1168); }, 1168,
                               "Failed to get IFyrStatisticsClient: 1168"}),
    CaseName);

using DisinfectInitTest = NotifierInitTest<DisinfectNotifier>;
TEST_P(DisinfectInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("DisinfectNotifier::Init"); }
INSTANTIATE_TEST_SUITE_P(
    Cases, DisinfectInitTest,
    ::testing::Values(InitCase{"runs", false, false, kNothing, 0, nullptr},
                      InitCase{"no hub", true, false, kNothing, 160, "pointer to notifications is null"},
                      InitCase{"no service host", false, true, kNothing, 160, "ServMain is null"},
                      InitCase{"no component manager", false, false,
                               [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); }, 31,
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

}  // namespace
