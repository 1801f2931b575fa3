#pragma once
// Warns the user when an application starts using the microphone and the privacy protection asks for
// it; the popup's button opens the console on the application or the event.

#include <cstdint>
#include <span>

#include "common/popup_handler_base.h"
#include "components/privacy_protection.h"
#include "notifiers/privacy/access_notifier.h"
#include "notifiers/privacy/access_popup_handler.h"
#include "notifiers/privacy/microphone_session.h"

namespace PrivacyProtect::Microphone {

// Button 1 opens the console on the event (kEventFlag) or on the application's microphone page.
class AllowedAccessPopupHandler final : public ConsoleButtonHandler {
 public:
  static constexpr uint32_t kNotifierCode = 28;
  static constexpr uint32_t kPopupCode = 50;
  static constexpr uint32_t kMicrophoneTask = 1001;
  AllowedAccessPopupHandler(INotificationsInternal* internal, const Session& session);
};

class CMicrophoneNotifier final : public AccessNotifier, public IMicrophoneProtect::IEvents {
 public:
  // Only the first type is shown; both are registered.
  static constexpr PopupType kAccessType = kFirstType;

  CMicrophoneNotifier();
  ~CMicrophoneNotifier() override;

  static std::span<const popup::Popup> Popups();

  // On the component's threads: traces the access and hands a copy of it to the serial executor.
  uint32_t OnMicrophoneAccess(const ISession* session, bool flag) override;
  uint32_t OnReservedEvent1() override { return 0; }
  uint32_t OnReservedEvent2() override { return 0; }
  uint32_t OnReservedEvent3() override { return 0; }

  // On the serial executor, one at a time in the order of the events.
  void _OnAccessStarted(const Session& session);

 private:
  bool BindProtection(IPrivacyProtectClient& client) override;
  void ForgetProtection() override { microphone_protect_ = nullptr; }
  uint32_t RegisterEvents() override { return RegisterMicrophoneEvents(); }
  void UnregisterEvents() override { UnregisterMicrophoneEvents(); }
  uint32_t RegisterMicrophoneEvents();
  void UnregisterMicrophoneEvents();

  IMicrophoneProtect* microphone_protect_ = nullptr;
};

}  // namespace PrivacyProtect::Microphone
