// The threat notifiers' Init failures: each answers its code and leaves nothing registered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "notifiers/threats/disinfect_notifier.h"
#include "notifiers/threats/vyx_notifier.h"
#include "support/log_capture.h"
#include "support/started_hub.h"

namespace {

struct InitCase {
  const char* what;
  bool no_hub;
  bool no_serv_main;
  std::function<void(agent::Agent&)> arrange;
  uint32_t expected;
  const char* message;  // the error line Init writes, if any
};

template <class Notifier>
class NotifierInitTest : public ::testing::TestWithParam<InitCase> {
 protected:
  void Run(const char* function) {
    const InitCase& c = this->GetParam();
    c.arrange(agent_);
    const size_t groups_before = agent_.popups().GroupCount();
    {
      Notifier notifier;
      EXPECT_EQ(notifier.Init(c.no_hub ? nullptr : &hub_.internal(), c.no_serv_main ? nullptr : &agent_.service_host()),
                c.expected);
      if (c.expected == 0) notifier.UnInit();
    }
    EXPECT_EQ(agent_.popups().GroupCount(), groups_before) << "no handle group is left";
    for (const char16_t* name : {kFyrStatisticsClientName, kFyrAdapterClientName, kVShieldCommPeerName}) {
      EXPECT_EQ(agent_.components().Outstanding(name), 0u) << agent::ToUtf8(name);
    }
    EXPECT_THAT(agent_.fakes().Leaks(), ::testing::IsEmpty());
    if (c.message != nullptr) {
      EXPECT_TRUE(log_.Has(function, c.message)) << c.message;
    }
  }

  agent::Agent agent_{agent::Mode::kManual};
  test::StartedHub hub_{agent_};
  test::LogCapture log_;
};

const auto kNothing = [](agent::Agent&) {};

std::string CaseName(const ::testing::TestParamInfo<InitCase>& info) {
  std::string name = info.param.what;
  for (auto& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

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
