/*
 * Privacy protection fake. The component object answers IPrivacyProtectClient and hands out Camera
 * and Microphone objects whose QueryInterface goes back to the owner, so a hidden interface is
 * hidden on every route. Both objects register event sinks through Register, which checks the
 * events iid and returns the code set by FailRegistration, then add the sink to their own
 * registry. The Raise methods wrap an access in a stack-held adapter, record it in the timeline
 * and call each sink on the calling thread. Camera's AddRule copies a rule into rules_, which
 * rules() returns as a copy.
 */
#include "agent/components/privacy_protection_fake.h"

#include <algorithm>

#include "agent/text.h"
#include "platform/user.h"

namespace agent {
namespace {

using PrivacyProtect::Camera::ICameraAccessEvent;
using PrivacyProtect::Camera::ICameraProtect;
using PrivacyProtect::Camera::IRule;
using PrivacyProtect::Microphone::IMicrophoneProtect;
using PrivacyProtect::Microphone::ISession;

// An absent string reaches the product as null; a present one stays valid while the access or
// attempt it belongs to lives.
const char16_t* OrNull(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

// Gives the path followed by the name in parentheses, each put through Quoted, with absent ones
// passed to Quoted as null.
std::u16string Accessor(const std::optional<std::u16string>& path, const std::optional<std::u16string>& name) {
  return Quoted(OrNull(path)) + u" (" + Quoted(OrNull(name)) + u")";
}

// For example, notify set, flags 2 and event 7 give ", notify, flags 2, event 7"; without notify
// the text starts at ", flags".
std::u16string Details(bool notify, uint32_t flags, uint64_t event_id) {
  return std::u16string(notify ? u", notify" : u"") + u", flags " + Decimal(flags) + u", event " +
         Decimal(static_cast<int64_t>(event_id));
}

// Holds a reference, not a copy, so it is valid only while the CameraAccess it was built from
// lives; RaiseCameraAccess keeps it on the stack for the sink calls.
class CameraAccessEvent final : public ICameraAccessEvent {
 public:
  explicit CameraAccessEvent(const CameraAccess& access) : access_(access) {}
  uint32_t GetProcessId() const override { return access_.process_id; }
  const char16_t* GetProcessPath() const override { return OrNull(access_.process_path); }
  const char16_t* GetApplicationDisplayName() const override { return OrNull(access_.display_name); }
  // This getter always returns the same empty string, whatever the access holds.
  const char16_t* GetReserved() const override { return u""; }
  const char16_t* GetDeviceName() const override { return OrNull(access_.device); }
  bool IsAllowed() const override { return access_.allowed; }
  bool IsNotify() const override { return access_.notify; }
  uint32_t GetFlags() const override { return access_.flags; }
  uint64_t GetEventId() const override { return access_.event_id; }

 private:
  const CameraAccess& access_;
};

// Only process id, path, display name, device, notify, flags and event id come from the access;
// every other getter answers a fixed value, the same on each raise.
class MicrophoneSession final : public ISession {
 public:
  explicit MicrophoneSession(const MicrophoneAccess& access) : access_(access) {}
  uint32_t GetProcessId() const override { return access_.process_id; }
  const char16_t* GetFirstString() const override { return u"first"; }
  const char16_t* GetSecondString() const override { return nullptr; }
  const char16_t* GetProcessPath() const override { return OrNull(access_.process_path); }
  const char16_t* GetApplicationDisplayName() const override { return OrNull(access_.display_name); }
  const char16_t* GetFifthString() const override { return u"fifth"; }
  const char16_t* GetDeviceName() const override { return OrNull(access_.device); }
  uint8_t GetFirstFlag() const override { return 1; }
  uint8_t GetSecondFlag() const override { return 0; }
  uint8_t IsNotify() const override { return access_.notify ? 1 : 0; }
  uint32_t GetFlags() const override { return access_.flags; }
  uint64_t GetEventId() const override { return access_.event_id; }
  // Fixed at the largest 64-bit value on every session.
  uint64_t GetFirstValue() const override { return 0xFFFFFFFFFFFFFFFFu; }
  uint64_t GetSecondValue() const override { return 1; }

 private:
  const MicrophoneAccess& access_;
};

// The timeline names the agent's own user so, which reads the same on every system.
std::u16string UserName(const std::u16string& sid) {
  uint32_t error = 0;
  // The current user's SID is looked up on each call; if that lookup reports an error, any SID is
  // shown in the quoted form.
  if (sid == FromUtf8(platform::CurrentUserSid(&error)) && error == 0) return u"the current user";
  return u"user " + Quoted(sid);
}

}  // namespace

// Camera interface handed out by the owner; its reserved methods answer 50 and its real work is
// done by the owner's members.
class PrivacyProtectionFake::Camera final : public ICameraProtect {
 public:
  explicit Camera(PrivacyProtectionFake& owner) : owner_(owner) {}
  void* QueryInterface(const qv::Guid& iid) override { return owner_.QueryInterface(iid); }
  uint32_t Reserved2() override { return 50; }
  uint32_t Reserved3() override { return 50; }
  uint32_t AddRule(const IRule* rule, uint32_t reserved) override {
    // A null rule or a nonzero reserved argument answers 87 and records nothing.
    if (rule == nullptr || reserved != 0) return 87;
    owner_.AddRule(*rule);
    return 0;
  }
  uint32_t Reserved5() override { return 50; }
  uint32_t Reserved6() override { return 50; }
  uint32_t Reserved7() override { return 50; }
  uint32_t Reserved8() override { return 50; }
  uint32_t RegisterEventsSink(IEvents* sink, const qv::Guid& events_iid) override {
    // A nonzero code from Register is returned before the sink is added, so a failed registration
    // leaves the registry unchanged.
    if (const uint32_t code = owner_.Register(IEvents::iid, events_iid)) return code;
    return owner_.camera_sinks_.Add(sink);
  }
  // Unregistering skips the Register check and goes straight to the camera registry.
  uint32_t UnregisterEventsSink(IEvents* sink) override { return owner_.camera_sinks_.Remove(sink); }

 private:
  PrivacyProtectionFake& owner_;
};

// Microphone interface; unlike Camera it has no rule method, and every reserved slot answers 50.
class PrivacyProtectionFake::Microphone final : public IMicrophoneProtect {
 public:
  explicit Microphone(PrivacyProtectionFake& owner) : owner_(owner) {}
  void* QueryInterface(const qv::Guid& iid) override { return owner_.QueryInterface(iid); }
  uint32_t Reserved2() override { return 50; }
  uint32_t Reserved3() override { return 50; }
  uint32_t Reserved4() override { return 50; }
  uint32_t Reserved5() override { return 50; }
  uint32_t Reserved6() override { return 50; }
  uint32_t Reserved7() override { return 50; }
  uint32_t Reserved8() override { return 50; }
  uint32_t RegisterEventsSink(IEvents* sink, const qv::Guid& events_iid) override {
    if (const uint32_t code = owner_.Register(IEvents::iid, events_iid)) return code;
    // Microphone sinks are kept apart from camera sinks, so each Raise method reaches only its own
    // kind.
    return owner_.microphone_sinks_.Add(sink);
  }
  uint32_t UnregisterEventsSink(IEvents* sink) override { return owner_.microphone_sinks_.Remove(sink); }

 private:
  PrivacyProtectionFake& owner_;
};

// camera_ and microphone_ hold a reference to this object and are members, so they never outlive
// it.
PrivacyProtectionFake::PrivacyProtectionFake(Timeline& timeline)
    : ComponentFakeOf(timeline, kPrivacyProtectClientName),
      camera_(std::make_unique<Camera>(*this)),
      microphone_(std::make_unique<Microphone>(*this)) {}

PrivacyProtectionFake::~PrivacyProtectionFake() = default;

void* PrivacyProtectionFake::QueryInterface(const qv::Guid& iid) {
  {
    common::MutexLock lock(mutex_);
    // The missing list is checked before any match, so a hidden iid answers null even for the
    // client interface itself.
    if (std::find(missing_.begin(), missing_.end(), iid) != missing_.end()) return nullptr;
  }
  if (iid == PrivacyProtect::IPrivacyProtectClient::iid)
    return static_cast<PrivacyProtect::IPrivacyProtectClient*>(this);
  if (iid == ICameraProtect::iid) return static_cast<ICameraProtect*>(camera_.get());
  if (iid == IMicrophoneProtect::iid) return static_cast<IMicrophoneProtect*>(microphone_.get());
  return nullptr;
}

// A false flag adds ", not for this user" to the timeline line; the flag reaches every sink
// unchanged.
void PrivacyProtectionFake::RaiseCameraAccess(const CameraAccess& access, bool flag) {
  RecordEvent(u"camera access " + std::u16string(access.allowed ? u"allowed" : u"blocked") + u" for " +
              Accessor(access.process_path, access.display_name) +
              Details(access.notify, access.flags, access.event_id) + (flag ? u"" : u", not for this user"));
  const CameraAccessEvent event(access);
  camera_sinks_.ForEach([&](ICameraProtect::IEvents* sink) { sink->OnCameraAccess(&event, flag); });
}

void PrivacyProtectionFake::RaiseMicrophoneAccess(const MicrophoneAccess& access, bool flag) {
  RecordEvent(u"microphone access for " + Accessor(access.process_path, access.display_name) +
              Details(access.notify, access.flags, access.event_id) + (flag ? u"" : u", not for this user"));
  const MicrophoneSession session(access);
  microphone_sinks_.ForEach([&](IMicrophoneProtect::IEvents* sink) { sink->OnMicrophoneAccess(&session, flag); });
}

void PrivacyProtectionFake::RaiseNullAccesses() {
  RecordEvent(u"camera and microphone accesses without their events");
  // Every sink of both kinds gets a null event with the flag set to true.
  camera_sinks_.ForEach([](ICameraProtect::IEvents* sink) { sink->OnCameraAccess(nullptr, true); });
  microphone_sinks_.ForEach([](IMicrophoneProtect::IEvents* sink) { sink->OnMicrophoneAccess(nullptr, true); });
}

void PrivacyProtectionFake::SetInterfaceMissing(const qv::Guid& iid, bool missing) {
  common::MutexLock lock(mutex_);
  // Erasing before pushing keeps at most one entry per iid: setting it missing twice stores it
  // once, and passing false removes it.
  std::erase(missing_, iid);
  if (missing) missing_.push_back(iid);
}

void PrivacyProtectionFake::FailRegistration(uint32_t code) {
  common::MutexLock lock(mutex_);
  registration_failure_ = code;
}

std::vector<AddedRule> PrivacyProtectionFake::rules() const {
  common::MutexLock lock(mutex_);
  // Returned as a copy taken under the lock, so callers never see rules_ while AddRule changes it.
  return rules_;
}

uint32_t PrivacyProtectionFake::Register(const qv::Guid& expected_iid, const qv::Guid& events_iid) const {
  // A mismatched events iid answers 87 whatever FailRegistration set; a matching one answers
  // registration_failure_, which is 0 until FailRegistration changes it, and 0 lets the caller add
  // the sink.
  if (!(events_iid == expected_iid)) return 87;
  common::MutexLock lock(mutex_);
  return registration_failure_;
}

void PrivacyProtectionFake::AddRule(const IRule& rule) {
  // The rule's strings are read through TextOf and its values through the getters below, so
  // nothing in the added rule points back into the product's rule.
  AddedRule added{TextOf(rule.GetApplicationPath()), TextOf(rule.GetApplicationDisplayName()),
                  TextOf(rule.GetUserSid())};
  rule.GetFirstValue(added.first_value);
  rule.GetSecondValue(added.second_value);
  // The timeline line is built and recorded before mutex_ is taken, so the rule's getters and
  // RecordEvent run without it.
  RecordEvent(u"rule added for " + Quoted(added.application_path) + u" (" + Quoted(added.display_name) + u"), " +
              UserName(added.user_sid) + u", values " + Decimal(added.first_value) + u" " + Decimal(added.second_value));
  common::MutexLock lock(mutex_);
  // Rules are kept in the order they were added, and a repeated rule is stored again.
  rules_.push_back(std::move(added));
}

}  // namespace agent
