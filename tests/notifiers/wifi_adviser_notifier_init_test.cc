// The Wi-Fi adviser on a hub of its own: every refusal of Init answers its code, logs its message and
// leaves nothing registered or held; a good Init registers one callback and then tells the agent
// once; a callback without its context drops the object it was given.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "agent/components/wifi_agent_fake.h"
#include "notifiers/privacy/wifi_adviser_notifier.h"
#include "support/notifier_init.h"

namespace {

using test::CaseName;
using test::InitCase;
using test::kNothing;

// The function name Init logs under, used both by the suite's Run and by the log checks below.
constexpr const char* kInit = "WifiAdviserNotifier::Init";

using WifiAdviserInitTest = test::NotifierInitTest<WifiAdviserNotifier>;
TEST_P(WifiAdviserInitTest, AnswersItsCodeAndLeavesNothingRegistered) { Run(kInit); }
// Either null pointer returns 31, and a missing component manager or refused handle groups also
// return 31. A refused Wi-Fi agent plugin or refused registration passes its own code, 1168 or 5,
// through.
INSTANTIATE_TEST_SUITE_P(
    Cases, WifiAdviserInitTest,
    ::testing::Values(
        InitCase{"runs", false, false, kNothing, 0, nullptr},
        // One null pointer alone is logged with the other's address (WifiAdviserInitDetailTest).
        InitCase{"no hub", true, false, kNothing, 31, nullptr},
        InitCase{"no service host", false, true, kNothing, 31, nullptr},
        InitCase{"neither", true, true, kNothing, 31, "Invalid parameter(s): notificationsInternal=0, servMain=0"},
        InitCase{"no component manager", false, false,
                 [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); }, 31,
                 "Invalid component manager handle"},
        InitCase{"Wi-Fi agent refused", false, false,
                 [](agent::Agent& a) { a.components().Refuse(kWifiAgentPluginName, 1168); }, 1168,
                 "qv::framework::get_plugin<IWifiAgentPlugin>(qvwfagplg) failed with error 1168"},
        InitCase{"handle groups refused", false, false, [](agent::Agent& a) { a.popups().RefuseHandleGroups(true); },
                 31, "popup::PopupController::CreateHandleGroup failed"},
        InitCase{"registration refused", false, false,
                 [](agent::Agent& a) { a.fake<agent::WifiAgentFake>().RefuseRegistration(5); }, 5,
                 "IWifiAgentPlugin::Register failed"}),
    CaseName);

// Adds access to the agent's Wi-Fi fake, which counts the registered callbacks and the calls that
// tell the agent the notifier is ready.
class WifiAdviserInitDetailTest : public test::NotifierInitTest<WifiAdviserNotifier> {
 protected:
  agent::WifiAgentFake& wifi() { return agent_.fake<agent::WifiAgentFake>(); }
};

// The low 32 bits of `address` in upper-case hexadecimal, as Init prints a pointer.
std::string Hex(const void* address) {
  // Sixteen characters hold the at most eight digits plus the terminating zero, and snprintf never
  // writes past them. An address 0x7FF612345678 prints as 12345678.
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(address)));
  return hex;
}

// Both failing calls use the same notifier. Each message shows the null pointer as 0 and names the
// other pointer by its address in Hex form.
TEST_F(WifiAdviserInitDetailTest, ANullPointerIsLoggedWithTheOthersAddress) {
  WifiAdviserNotifier notifier;
  EXPECT_EQ(notifier.Init(nullptr, &agent_.service_host()), 31u);
  EXPECT_EQ(notifier.Init(&hub_.internal(), nullptr), 31u);
  EXPECT_TRUE(
      log_.Has(kInit, "Invalid parameter(s): notificationsInternal=0, servMain=" + Hex(&agent_.service_host())));
  EXPECT_TRUE(log_.Has(kInit, "Invalid parameter(s): notificationsInternal=" + Hex(&hub_.internal()) + ", servMain=0"));
  EXPECT_EQ(wifi().ready_calls(), 0u) << "a failed Init never tells the agent";
}

// callbacks_when_ready is 1, so the callback was registered before the agent was told. UnInit
// removes the callback without telling the agent again.
TEST_F(WifiAdviserInitDetailTest, TheAgentIsToldOnceTheCallbackIsRegistered) {
  WifiAdviserNotifier notifier;
  ASSERT_EQ(notifier.Init(&hub_.internal(), &agent_.service_host()), 0u);
  EXPECT_EQ(wifi().callback_count(), 1u);
  EXPECT_EQ(wifi().ready_calls(), 1u);
  EXPECT_EQ(wifi().callbacks_when_ready(), 1u);
  notifier.UnInit();
  EXPECT_EQ(wifi().callback_count(), 0u);
  EXPECT_EQ(wifi().ready_calls(), 1u);
}

TEST_F(WifiAdviserInitDetailTest, ACallWithoutItsContextIsLoggedAndDropsTheObject) {
  // Delete records its flags instead of freeing, because the object lives on the stack.
  struct Counted final : WifiPopupData {
    void Delete(uint32_t flags) override { deleted_with.push_back(flags); }
    std::vector<uint32_t> deleted_with;
  } data;
  // The reference made here holds the object's only count, so dropping it calls Delete once. A
  // null context makes OnWifiEvent log and show no popup.
  WifiAdviserNotifier::OnWifiEvent(WifiDataPtr<WifiPopupData>(&data), nullptr);
  EXPECT_TRUE(log_.Has("WifiAdviserNotifier::OnWifiEvent", "Invalid context"));
  EXPECT_EQ(data.deleted_with, std::vector<uint32_t>{kWifiDataDelete});
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
}

}  // namespace
