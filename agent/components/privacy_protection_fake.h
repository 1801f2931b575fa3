#pragma once
// "privprot.client": the suite's privacy protection. Tests and scenarios report camera and microphone
// accesses through it; the rules the product adds are kept and shown in the timeline.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/components/component_fake.h"
#include "components/privacy_protection.h"

namespace agent {

// A camera access as the component reports it; a missing string reaches the product as null.
struct CameraAccess {
  uint32_t process_id = 0;
  std::optional<std::u16string> process_path;
  std::optional<std::u16string> display_name;
  std::optional<std::u16string> device = u"Integrated Camera";
  bool allowed = false;
  bool notify = false;
  uint32_t flags = 0;
  uint64_t event_id = 0;
};

// A microphone access; the slots the product only copies carry fixed values.
struct MicrophoneAccess {
  uint32_t process_id = 0;
  std::optional<std::u16string> process_path;
  std::optional<std::u16string> display_name;
  std::optional<std::u16string> device = u"Microphone Array";
  bool notify = false;
  uint32_t flags = 0;
  uint64_t event_id = 0;
};

// A rule as the product handed it.
struct AddedRule {
  std::u16string application_path;
  std::u16string display_name;
  std::u16string user_sid;
  uint32_t first_value = 0;
  uint32_t second_value = 0;
};

class PrivacyProtectionFake final : public ComponentFakeOf<PrivacyProtect::IPrivacyProtectClient> {
 public:
  explicit PrivacyProtectionFake(Timeline& timeline);
  ~PrivacyProtectionFake() override;

  // The component's protection interfaces; null for one switched off by SetInterfaceMissing.
  void* QueryInterface(const qv::Guid& iid) override;

  // Reports an access to the registered sinks on the calling thread. `flag` is the component's own
  // argument (false: not for this user's notifications).
  void RaiseCameraAccess(const CameraAccess& access, bool flag = true);
  void RaiseMicrophoneAccess(const MicrophoneAccess& access, bool flag = true);
  // A careless component: both sinks called with a null event.
  void RaiseNullAccesses();

  // Refusals for the product's start: an interface the component does not answer, or a registration
  // it answers with `code` (0 accepts again).
  void SetInterfaceMissing(const qv::Guid& iid, bool missing) EXCLUDES(mutex_);
  void FailRegistration(uint32_t code) EXCLUDES(mutex_);

  std::vector<AddedRule> rules() const EXCLUDES(mutex_);
  size_t sink_count() const { return camera_sinks_.size() + microphone_sinks_.size(); }

 private:
  class Camera;
  class Microphone;

  uint32_t Register(const qv::Guid& given_iid, const qv::Guid& events_iid) const EXCLUDES(mutex_);
  void AddRule(const PrivacyProtect::Camera::IRule& rule) EXCLUDES(mutex_);

  mutable common::Mutex mutex_;
  std::vector<qv::Guid> missing_ GUARDED_BY(mutex_);
  uint32_t registration_failure_ GUARDED_BY(mutex_) = 0;
  std::vector<AddedRule> rules_ GUARDED_BY(mutex_);
  SinkRegistry<PrivacyProtect::Camera::ICameraProtect::IEvents*> camera_sinks_{*this, u"camera sink"};
  SinkRegistry<PrivacyProtect::Microphone::IMicrophoneProtect::IEvents*> microphone_sinks_{*this, u"microphone sink"};
  std::unique_ptr<Camera> camera_;
  std::unique_ptr<Microphone> microphone_;
};

}  // namespace agent
