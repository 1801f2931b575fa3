// The online-banking notifier's Init failures: each answers its code and leaves nothing registered;
// without the bus the notifier still runs.

#include <gtest/gtest.h>

#include "notifiers/network/qel_notifier.h"
#include "support/notifier_init.h"

namespace {

using test::CaseName;
using test::InitCase;
using test::kNothing;
using test::NotifierInitTest;

using QelInitTest = NotifierInitTest<QelNotifier>;
TEST_P(QelInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("QelNotifier::Init"); }
// Unlike the protection notifiers, a missing hub or service host answers 160 with a message, a
// refused handle group answers 31, and a missing component manager answers 1627. The serial
// executor's refusal code 1450 comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, QelInitTest,
    ::testing::Values(
        InitCase{"runs", false, false, kNothing, 0, nullptr},
        InitCase{"no hub", true, false, kNothing, 160, "The parent is NULL."},
        InitCase{"no service host", false, true, kNothing, 160, "The ServMain is NULL."},
        InitCase{"no handle group", false, false, [](agent::Agent& a) { a.popups().RefuseHandleGroups(true); }, 31,
                 "Failed to create handle group"},
        InitCase{"no event queue", false, false, [](agent::Agent& a) { a.service_host().SetEventQueueAvailable(false); },
                 31, "Failed to get event queue"},
        InitCase{"no serial executor", false, false,
                 [](agent::Agent& a) { a.event_queue().RefuseSerialExecutors(1450); }, 1450,
                 "Failed to get serial exec"},
        InitCase{"no component manager", false, false,
                 [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); }, 1627,
                 "Component manager is NULL."}),
    CaseName);

}  // namespace
