#pragma once
// "privprot.client": the suite's privacy protection. It decides every access of an application to
// the webcam or the microphone and reports it to the sinks registered on its protection interfaces,
// and takes rules that allow an application from then on.

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

inline constexpr const char16_t* kPrivacyProtectClientName = u"privprot.client";

namespace PrivacyProtect {

// The component object; its first operation answers the protection interfaces by id (null when it
// has none).
class IPrivacyProtectClient : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{F8CA9F45-E01F-B1F3-2549-82AD7A663D11}");

 protected:
  ~IPrivacyProtectClient() = default;
};

// The protection interfaces both register their sink with the sink's interface id and unregister it
// the same way. Sinks are called on the component's threads, several at once; once the unregister
// returns no call of that sink runs on another thread or will start (a sink unregistering from its
// own call is not waited for). Slots this module never calls keep the table's layout.

namespace Camera {

// A rule of the camera protection: applications it matches are treated by the two values. Getters
// in slot order; the strings stay valid while the rule lives.
class IRule {
 public:
  virtual const char16_t* GetApplicationPath() const = 0;
  virtual const char16_t* GetApplicationDisplayName() const = 0;
  virtual const char16_t* GetUserSid() const = 0;
  virtual void GetFirstValue(uint32_t& value) const = 0;
  virtual void GetSecondValue(uint32_t& value) const = 0;
  virtual ~IRule() = default;
};

// One access to a camera, borrowed for the duration of the sink call. Strings may be null.
class ICameraAccessEvent {
 public:
  virtual uint32_t GetProcessId() const = 0;
  virtual const char16_t* GetProcessPath() const = 0;
  virtual const char16_t* GetApplicationDisplayName() const = 0;
  virtual const char16_t* GetReserved() const = 0;  // the component's own; not read here
  virtual const char16_t* GetDeviceName() const = 0;
  virtual bool IsAllowed() const = 0;
  virtual bool IsNotify() const = 0;
  virtual uint32_t GetFlags() const = 0;
  virtual uint64_t GetEventId() const = 0;

 protected:
  ~ICameraAccessEvent() = default;
};

class ICameraProtect : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{A44BC7FB-F0FA-96EC-3249-EA8BC6AAFD67}");

  class IEvents {
   public:
    static constexpr qv::Guid iid = qv::Guid::Parse("{A02F7FED-EF7C-8F68-B74C-07C5F408B7AF}");

    // `flag` false: the access is not for this user's notifications.
    virtual uint32_t OnCameraAccess(const ICameraAccessEvent* event, bool flag) = 0;
    virtual uint32_t OnRuleChanged(const IRule* rule) = 0;
    virtual uint32_t OnMissingRulesRemoved() = 0;
    virtual uint32_t OnStateChanged(uint32_t state) = 0;

   protected:
    ~IEvents() = default;
  };

  virtual uint32_t Reserved2() = 0;
  virtual uint32_t Reserved3() = 0;
  // Slot 4: adds `rule`; the component copies what it keeps, the caller keeps the rule.
  virtual uint32_t AddRule(const IRule* rule, uint32_t reserved) = 0;
  virtual uint32_t Reserved5() = 0;
  virtual uint32_t Reserved6() = 0;
  virtual uint32_t Reserved7() = 0;
  virtual uint32_t Reserved8() = 0;
  // Slots 9 and 10: `events_iid` is IEvents::iid; 0 on success.
  virtual uint32_t RegisterEventsSink(IEvents* sink, const qv::Guid& events_iid) = 0;
  virtual uint32_t UnregisterEventsSink(IEvents* sink) = 0;

 protected:
  ~ICameraProtect() = default;
};

}  // namespace Camera

namespace Microphone {

// One access to a microphone, in slot order. Strings may be null where the component gives none.
class ISession {
 public:
  virtual uint32_t GetProcessId() const = 0;
  virtual const char16_t* GetFirstString() const = 0;
  virtual const char16_t* GetSecondString() const = 0;
  virtual const char16_t* GetProcessPath() const = 0;
  virtual const char16_t* GetApplicationDisplayName() const = 0;
  virtual const char16_t* GetFifthString() const = 0;
  virtual const char16_t* GetDeviceName() const = 0;
  virtual uint8_t GetFirstFlag() const = 0;
  virtual uint8_t GetSecondFlag() const = 0;
  virtual uint8_t IsNotify() const = 0;
  virtual uint32_t GetFlags() const = 0;
  virtual uint64_t GetEventId() const = 0;
  virtual uint64_t GetFirstValue() const = 0;
  virtual uint64_t GetSecondValue() const = 0;

 protected:
  ~ISession() = default;
};

class IMicrophoneProtect : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{A441371E-00D1-9EFF-264C-829CD5780FB9}");

  class IEvents {
   public:
    static constexpr qv::Guid iid = qv::Guid::Parse("{7EB92074-10A7-8289-2C43-BEAEABBBEC87}");

    // `session` is borrowed for the call; `flag` false: not for this user's notifications.
    virtual uint32_t OnMicrophoneAccess(const ISession* session, bool flag) = 0;
    virtual uint32_t OnReservedEvent1() = 0;
    virtual uint32_t OnReservedEvent2() = 0;
    virtual uint32_t OnReservedEvent3() = 0;

   protected:
    ~IEvents() = default;
  };

  virtual uint32_t Reserved2() = 0;
  virtual uint32_t Reserved3() = 0;
  virtual uint32_t Reserved4() = 0;
  virtual uint32_t Reserved5() = 0;
  virtual uint32_t Reserved6() = 0;
  virtual uint32_t Reserved7() = 0;
  virtual uint32_t Reserved8() = 0;
  // Slots 9 and 10: `events_iid` is IEvents::iid; 0 on success.
  virtual uint32_t RegisterEventsSink(IEvents* sink, const qv::Guid& events_iid) = 0;
  virtual uint32_t UnregisterEventsSink(IEvents* sink) = 0;

 protected:
  ~IMicrophoneProtect() = default;
};

}  // namespace Microphone
}  // namespace PrivacyProtect
