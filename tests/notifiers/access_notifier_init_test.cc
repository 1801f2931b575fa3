// The camera and microphone notifiers' Init failures: each answers its code, logs its message and
// leaves nothing registered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/privacy_protection_fake.h"
#include "notifiers/privacy/camera_notifier.h"
#include "notifiers/privacy/microphone_notifier.h"
#include "support/notifier_init.h"

namespace {

using test::CaseName;
using test::InitCase;
using test::kNothing;

// The cases both notifiers share; `protect` is the interface the notifier asks the component for.
std::vector<InitCase> Cases(const qv::Guid& protect) {
  // Each case gives a name, whether the hub or the service host is null, a setup run on the agent,
  // the expected Init code and the expected log message; the "runs" case expects 0 and no message.
  return {
      InitCase{"runs", false, false, kNothing, 0, nullptr},
      InitCase{"no hub", true, false, kNothing, 160, "The parent is null."},
      InitCase{"no service host", false, true, kNothing, 160, "The ServMain is null."},
      InitCase{"no component manager", false, false,
               [](agent::Agent& a) { a.service_host().SetComponentManagerAvailable(false); }, 31,
               "Failed to get component manager"},
      InitCase{"component refused", false, false,
               [](agent::Agent& a) { a.components().Refuse(kPrivacyProtectClientName, 1168); }, 1168,
               "Failed to get privprot client plugin"},
      InitCase{
          "protection interface missing", false, false,
          [protect](agent::Agent& a) { a.fake<agent::PrivacyProtectionFake>().SetInterfaceMissing(protect, true); },
          632, "Failed to get camprot interface"},
      InitCase{"no event queue", false, false, [](agent::Agent& a) { a.service_host().SetEventQueueAvailable(false); },
               31, "Failed to get event queue"},
      InitCase{"serial executor refused", false, false,
               [](agent::Agent& a) { a.event_queue().RefuseSerialExecutors(14); }, 14, "Failed to get serial exec"},
      InitCase{"sink refused", false, false,
               [](agent::Agent& a) { a.fake<agent::PrivacyProtectionFake>().FailRegistration(1627); }, 1627,
               "Failed to register camera events"},
  };
}

using CameraInitTest = test::NotifierInitTest<PrivacyProtect::Camera::CCameraNotifier>;
// Run is given the function name from which the case's message must be logged.
TEST_P(CameraInitTest, AnswersItsCodeAndLeavesNothingRegistered) {
  Run("PrivacyProtect::Camera::CCameraNotifier::Init");
}
// The camera instance passes its own interface id, so "protection interface missing" removes the
// camera interface only.
INSTANTIATE_TEST_SUITE_P(Cases, CameraInitTest, ::testing::ValuesIn(Cases(PrivacyProtect::Camera::ICameraProtect::iid)),
                         CaseName);

using MicrophoneInitTest = test::NotifierInitTest<PrivacyProtect::Microphone::CMicrophoneNotifier>;
// The same cases and checks as the camera, under the microphone's Init function name.
TEST_P(MicrophoneInitTest, AnswersItsCodeAndLeavesNothingRegistered) {
  Run("PrivacyProtect::Microphone::CMicrophoneNotifier::Init");
}
// Built with the microphone's interface id, so the missing-interface case targets the microphone
// interface.
INSTANTIATE_TEST_SUITE_P(Cases, MicrophoneInitTest,
                         ::testing::ValuesIn(Cases(PrivacyProtect::Microphone::IMicrophoneProtect::iid)), CaseName);

}  // namespace
