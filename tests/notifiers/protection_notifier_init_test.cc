// The protected-files and ransomware recovery notifiers' Init failures: each answers its code, logs
// its message and leaves nothing registered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/ferrix_fake.h"
#include "agent/components/ransomware_recover_fake.h"
#include "notifiers/threats/ferrix_notifier.h"
#include "notifiers/threats/ransomware_recover_notifier.h"
#include "support/notifier_init.h"

namespace {

using test::CaseName;
using test::InitCase;
using test::kNothing;
using test::NotifierInitTest;

// What both notifiers meet before their component.
std::vector<InitCase> HostCases(std::vector<InitCase> own) {
  // The cases both notifiers share come first. Each gives a name, the two flags withholding the
  // hub and the service host (as the case names show), a setup step run on the agent, the code
  // Init must answer, and the expected log message, or nullptr where none is named.
  std::vector<InitCase> cases = {
      InitCase{"runs", false, false, kNothing, 0, nullptr},
      InitCase{"no hub", true, false, kNothing, 87, nullptr},
      InitCase{"no service host", false, true, kNothing, 87, nullptr},
      InitCase{"no component manager", false, false,
               [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); }, 31, nullptr},
      InitCase{"handle groups refused", false, false, [](agent::Agent& a) { a.popups().RefuseHandleGroups(true); },
               1627, "Failed to create HandleGroup"},
  };
  // Each notifier's own component cases are appended after the shared ones, so every suite also
  // covers every host failure.
  cases.insert(cases.end(), own.begin(), own.end());
  return cases;
}

using FerrixInitTest = NotifierInitTest<FerrixNotifier>;
TEST_P(FerrixInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("FerrixNotifier::Init"); }
// The code from a refused component (1168) comes back from Init unchanged and appears in the log
// as err. A missing applications interface answers 31.
INSTANTIATE_TEST_SUITE_P(Cases, FerrixInitTest,
                         ::testing::ValuesIn(HostCases({
                             InitCase{"component refused", false, false,
                                      [](agent::Agent& a) { a.components().Refuse(kFerrixClientName, 1168); }, 1168,
                                      "get plugin ferrixclient err=1168"},
                             InitCase{"applications interface missing", false, false,
                                      [](agent::Agent& a) { a.fake<agent::FerrixFake>().SetInterfaceMissing(true); },
                                      31, "GetInterface ferrix::iapplications nullptr"},
                         })),
                         CaseName);

using RansomwareRecoverInitTest = NotifierInitTest<RansomwareRecoverNotifier>;
TEST_P(RansomwareRecoverInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run("RansomwareRecoverNotifier::Init"); }
// The component refusal code 5 is passed through the same way. Only the alerts interface is
// required here.
INSTANTIATE_TEST_SUITE_P(Cases, RansomwareRecoverInitTest,
                         ::testing::ValuesIn(HostCases({
                             InitCase{"component refused", false, false,
                                      [](agent::Agent& a) { a.components().Refuse(kRansomwareRecoverClientName, 5); },
                                      5, "get plugin ransomware_recover_client err=5"},
                             InitCase{"alerts interface missing", false, false,
                                      [](agent::Agent& a) {
                                        // The fake withholds interfaces one at a time by their
                                        // iid, so one interface can be missing while the others
                                        // are still served.
                                        a.fake<agent::RansomwareRecoverFake>().SetInterfaceMissing(rwr::ialerts::iid,
                                                                                                   true);
                                      },
                                      31, "GetInterface rwr::ialerts nullptr"},
                             InitCase{"key events missing still runs", false, false,
                                      [](agent::Agent& a) {
                                        // A missing secure EFS events interface is only logged:
                                        // Init still answers 0.
                                        a.fake<agent::RansomwareRecoverFake>().SetInterfaceMissing(
                                            rwr::isecure_efs_events::iid, true);
                                      },
                                      0, "GetInterface rwr::isecure_efs_events nullptr"},
                         })),
                         CaseName);

}  // namespace
