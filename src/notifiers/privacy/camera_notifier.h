#pragma once
// Tells the user when an application used the webcam (when the privacy protection asks for it) or
// was refused it, and lets the user allow a refused application at once.

#include <cstdint>
#include <span>
#include <string>

#include "components/privacy_protection.h"
#include "notifiers/privacy/access_notifier.h"
#include "notifiers/privacy/camera_handlers.h"

namespace PrivacyProtect::Camera {

class CCameraNotifier final : public AccessNotifier, public ICameraProtect::IEvents {
 public:
  static constexpr PopupType kAllowedType = kFirstType;
  static constexpr PopupType kBlockedType = kSecondType;

  CCameraNotifier();
  ~CCameraNotifier() override;

  static std::span<const popup::Popup> Popups();

  // On the component's threads: traces the access and hands a copy of it to the serial executor.
  uint32_t OnCameraAccess(const ICameraAccessEvent* event, bool flag) override;
  uint32_t OnRuleChanged(const IRule* rule) override;
  uint32_t OnMissingRulesRemoved() override;
  uint32_t OnStateChanged(uint32_t state) override;

  // On the serial executor, one at a time in the order of the events.
  void _OnAccessAllowed(const AllowedAccessData& data);
  void _OnAccessBlocked(const BlockedAccessData& data);

 private:
  bool BindProtection(IPrivacyProtectClient& client) override;
  void ForgetProtection() override { camera_protect_ = nullptr; }
  uint32_t RegisterEvents() override { return RegisterCameraEvents(); }
  void UnregisterEvents() override { UnregisterCameraEvents(); }
  uint32_t RegisterCameraEvents();
  void UnregisterCameraEvents();

  // Resolved before the sink is registered; read by the work items only.
  std::u16string user_sid_;
  ICameraProtect* camera_protect_ = nullptr;
};

}  // namespace PrivacyProtect::Camera
