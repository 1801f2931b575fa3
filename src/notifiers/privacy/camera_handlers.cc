/*
 * Implements the camera popups' handlers. The allowed popup's handler is a console button handler
 * whose target comes from the access flags. The blocked popup's handler opens the event on button
 * 1. On button 2 it first adds an allow rule for the user, then opens the application's camera
 * page.
 */
#include "notifiers/privacy/camera_handlers.h"

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/text_utils.h"
#include "hub/notifications.h"
#include "notifiers/privacy/camera_rule.h"

namespace PrivacyProtect::Camera {
namespace {

// The values the rule of an application the user allowed carries.
constexpr uint32_t kAllowedFirstValue = 1;
constexpr uint32_t kAllowedSecondValue = 1;

}  // namespace

// Null strings from the event become empty strings, so the copy no longer depends on the event and
// can be posted to the executor.
AccessData AccessData::From(const ICameraAccessEvent& event) {
  return {common::TextOrEmpty(event.GetProcessPath()), common::TextOrEmpty(event.GetApplicationDisplayName()),
          event.GetFlags(), event.GetEventId()};
}

AllowedAccessPopupHandler::AllowedAccessPopupHandler(INotificationsInternal* internal, const AllowedAccessData& data)
    : ConsoleButtonHandler(internal, kNotifierCode, kPopupCode,
                           AccessTarget(data.flags, data.event_id, kCameraTask, data.process_path),
                           u"PrivacyProtect::Camera::AllowedAccessPopupHandler::OnButtonClicked") {}

int BlockedAccessPopupHandler::OnButtonClicked(uint32_t button) {
  static constexpr const char16_t* kFunction = u"PrivacyProtect::Camera::BlockedAccessPopupHandler::OnButtonClicked";
  const logging::tracer trace(kFunction);
  // Buttons 1 to 3 count as interacted, although button 3 does nothing else; button 0 or 4, for
  // example, reports closed.
  const uint32_t result = button >= 1 && button <= 3 ? kPopupResultInteracted : kPopupResultClosed;
  common::Guarded(kFunction, [&] {
    if (button == 1) OpenConsole(common::ConsoleTarget::Event(data_.event_id), kFunction);
    if (button == 2) {
      // The rule is added first; if it fails, that is only logged, and the console page opens
      // anyway.
      AllowApplication();
      OpenConsole(ApplicationPage(kCameraTask, data_.process_path), kFunction);
    }
  });
  Report(result);
  return 0;
}

void BlockedAccessPopupHandler::AllowApplication() const {
  // With no interface the click still reports interacted, but no rule is added.
  if (camera_protect_ == nullptr) return;
  const Rule rule(data_.process_path, data_.display_name, user_sid_, kAllowedFirstValue, kAllowedSecondValue);
  // A failure is logged under OnButtonClicked's name, since that is the only caller.
  if (const uint32_t code = camera_protect_->AddRule(&rule, 0)) {
    logging::LogError(u"PrivacyProtect::Camera::BlockedAccessPopupHandler::OnButtonClicked", u"AddRule failed err:",
                      code);
  }
}

}  // namespace PrivacyProtect::Camera
