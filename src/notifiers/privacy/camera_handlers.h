#pragma once
// What a camera popup keeps of its access, and the handlers of the two camera popups.

#include <cstdint>
#include <string>

#include "common/popup_handler_base.h"
#include "components/privacy_protection.h"
#include "notifiers/privacy/access_popup_handler.h"

namespace PrivacyProtect::Camera {

inline constexpr uint32_t kNotifierCode = 9;
inline constexpr uint32_t kCameraTask = 1000;

// A copy of the access event's values the popups use; a null string becomes empty.
struct AccessData {
  std::u16string process_path;
  std::u16string display_name;
  uint32_t flags = 0;
  uint64_t event_id = 0;

  static AccessData From(const ICameraAccessEvent& event);
};
using AllowedAccessData = AccessData;
using BlockedAccessData = AccessData;

// Button 1 opens the console on the event (kEventFlag) or on the application's camera page.
class AllowedAccessPopupHandler final : public ConsoleButtonHandler {
 public:
  static constexpr uint32_t kPopupCode = 50;
  AllowedAccessPopupHandler(INotificationsInternal* internal, const AllowedAccessData& data);
};

// Button 1 opens the console on the event; button 2 allows the application from now on (a rule for
// this user) and opens its camera page; button 3 keeps it blocked.
class BlockedAccessPopupHandler final : public PopupHandlerBase {
 public:
  static constexpr uint32_t kPopupCode = 51;
  // `camera_protect` may be null (no rule is added then); it outlives the popup, whose group the
  // notifier destroys before it gives the component back.
  BlockedAccessPopupHandler(INotificationsInternal* internal, BlockedAccessData data, ICameraProtect* camera_protect,
                            std::u16string user_sid)
      : PopupHandlerBase(internal, kNotifierCode, kPopupCode),
        data_(std::move(data)),
        camera_protect_(camera_protect),
        user_sid_(std::move(user_sid)) {}

  int OnButtonClicked(uint32_t button) override;

 private:
  void AllowApplication() const;

  BlockedAccessData data_;
  ICameraProtect* camera_protect_;
  std::u16string user_sid_;
};

}  // namespace PrivacyProtect::Camera
