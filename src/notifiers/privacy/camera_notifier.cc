/*
 * Implements the webcam notifier. The component calls OnCameraAccess on its own threads; it
 * filters the access, copies it and posts it to the serial executor. There, _OnAccessAllowed or
 * _OnAccessBlocked picks one of six constant popups by the access flags and shows it with its
 * handler. The user's SID is resolved while the sink is registered, and blocked handlers use it to
 * build allow rules. The rule, state and missing-rules events are only traced.
 */
#include "notifiers/privacy/camera_notifier.h"

#include <memory>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/utf.h"
#include "host/errors.h"
#include "notifiers/privacy/access_popups.h"
#include "platform/user.h"

namespace PrivacyProtect::Camera {
namespace {

using popup::Text;

// Only the allowed popups set a timeout; the blocked pages leave it out.
constexpr uint32_t kAllowedTimeout = 5;

// Allowed popups have an informative icon, a single console button and route kDiscardWhileBusy,
// whereas blocked popups use kForce.
constexpr popup::Popup AllowedPopup(Text text) {
  return {.type = CCameraNotifier::kAllowedType,
          .pages = {{.type = CCameraNotifier::kAllowedType,
                     .handler = AllowedAccessPopupHandler::kPopupCode,
                     .title = Text::String(510),
                     .text = text,
                     .icon = popup::kIconInformative,
                     .buttons = {{.number = 1, .caption = Text::String(511)}},
                     .timeout = kAllowedTimeout}},
          .route = popup::Route::kDiscardWhileBusy};
}

// Blocked popups take their buttons from the caller. The event variant has only button 1; the two
// others have buttons 2 and 3, with 3 as the default.
constexpr popup::Popup BlockedPopup(Text text, popup::List<popup::Button, 3> buttons) {
  return {.type = CCameraNotifier::kBlockedType,
          .pages = {{.type = CCameraNotifier::kBlockedType,
                     .handler = BlockedAccessPopupHandler::kPopupCode,
                     .title = Text::String(503),
                     .text = text,
                     .icon = popup::kIconWarn,
                     .buttons = buttons}},
          .route = popup::Route::kForce};
}

// The application name is value 0 of every popup.
constexpr popup::Popup kAllowedEventPopup = AllowedPopup(Text::String(509));
constexpr popup::Popup kAllowedAlternatePopup = AllowedPopup(Text::FormattedString(508));
constexpr popup::Popup kAllowedApplicationPopup = AllowedPopup(Text::FormattedString(507));
// The event variants' text is a plain string; the two other variants use formatted strings that
// take the application name.
constexpr popup::Popup kBlockedEventPopup =
    BlockedPopup(Text::String(502), {{.number = 1, .caption = Text::String(506)}});
// Button 3 is the default, and in the handler it only reports interacted, so taking the default
// keeps the application blocked.
constexpr popup::List<popup::Button, 3> kAllowButtons = {
    {.number = 2, .caption = Text::String(504)}, {.number = 3, .caption = Text::String(505), .is_default = true}};
constexpr popup::Popup kBlockedAlternatePopup = BlockedPopup(Text::FormattedString(501), kAllowButtons);
constexpr popup::Popup kBlockedApplicationPopup = BlockedPopup(Text::FormattedString(500), kAllowButtons);

}  // namespace

CCameraNotifier::CCameraNotifier()
    : AccessNotifier(
          {u"PrivacyProtect::Camera::CCameraNotifier::Init", u"PrivacyProtect::Camera::CCameraNotifier::UnInit"}) {}

CCameraNotifier::~CCameraNotifier() {
  const logging::tracer trace(u"PrivacyProtect::Camera::CCameraNotifier::~CCameraNotifier");
}

std::span<const popup::Popup> CCameraNotifier::Popups() {
  // Six popups, three for each of the two types; the work items choose only among these entries.
  static constexpr popup::Popup kPopups[] = {kAllowedEventPopup, kAllowedAlternatePopup, kAllowedApplicationPopup,
                                             kBlockedEventPopup, kBlockedAlternatePopup, kBlockedApplicationPopup};
  return kPopups;
}

bool CCameraNotifier::BindProtection(IPrivacyProtectClient& client) {
  // A null answer makes BindProtection return false, and Init then fails with kNoInterface.
  camera_protect_ = static_cast<ICameraProtect*>(client.QueryInterface(ICameraProtect::iid));
  return camera_protect_ != nullptr;
}

uint32_t CCameraNotifier::RegisterCameraEvents() {
  static constexpr const char16_t* kFunction = u"PrivacyProtect::Camera::CCameraNotifier::RegisterCameraEvents";
  const logging::tracer trace(kFunction);
  uint32_t sid_error = winerr::kSuccess;
  // A failure to resolve the SID is logged but does not stop registration; user_sid_ takes
  // whatever text CurrentUserSid returned.
  const std::string sid = platform::CurrentUserSid(&sid_error);
  // Set before RegisterEventsSink, so that a work item posted for the first event already sees it.
  user_sid_ = common::Utf8ToUtf16(sid);
  if (sid_error != winerr::kSuccess)
    logging::LogError(kFunction, u"Failed to resolve the user's SID, err: ", sid_error);

  uint32_t code = winerr::kGenFailure;
  if (camera_protect_ == nullptr) {
    logging::LogError(kFunction, u"m_pCameraProtect is null");
  } else {
    code = camera_protect_->RegisterEventsSink(this, ICameraProtect::IEvents::iid);
    if (code != winerr::kSuccess) logging::LogError(kFunction, u"Failed to register camprot events handler");
  }
  // Any failure, a null interface included, runs UnregisterCameraEvents, which in the null case
  // only logs again.
  if (code != winerr::kSuccess) UnregisterCameraEvents();
  return code;
}

void CCameraNotifier::UnregisterCameraEvents() {
  if (camera_protect_ == nullptr) {
    logging::LogError(u"PrivacyProtect::Camera::CCameraNotifier::UnregisterCameraEvents", u"m_pCameraProtect is null");
    return;
  }
  camera_protect_->UnregisterEventsSink(this);
}

uint32_t CCameraNotifier::OnCameraAccess(const ICameraAccessEvent* event, bool flag) {
  static constexpr const char16_t* kFunction = u"PrivacyProtect::Camera::CCameraNotifier::OnCameraAccess";
  // Answers success and ignores the event before Init sets internal_, after UnInit, when flag is
  // false or when the event is null.
  if (internal() == nullptr || !flag || event == nullptr) return winerr::kSuccess;
  common::Guarded(kFunction, [&] {
    const bool allowed = event->IsAllowed();
    logging::Printf(logging::kLevelInfo, kFunction,
                    u"Access %s for process %s pid %d accessing camera device %s [event id: %I64u]",
                    allowed ? u"ALLOWED" : u"BLOCKED", event->GetProcessPath(), event->GetProcessId(),
                    event->GetDeviceName(), event->GetEventId());
    // Blocked accesses always reach the user; allowed ones only when IsNotify says so.
    if (allowed && !event->IsNotify()) {
      logging::Printf(logging::kLevelInfo, kFunction, u"Access not notified to the user.");
      return;
    }
    // The event pointer is only read during this call; the work item works on its own AccessData.
    const AccessData data = AccessData::From(*event);
    if (allowed) {
      Post(u"CCameraNotifier::_OnAccessAllowed", &CCameraNotifier::_OnAccessAllowed, data);
    } else {
      Post(u"CCameraNotifier::_OnAccessBlocked", &CCameraNotifier::_OnAccessBlocked, data);
    }
  });
  // Success is answered on every path, whatever happens inside the guard.
  return winerr::kSuccess;
}

uint32_t CCameraNotifier::OnRuleChanged(const IRule* /*rule*/) {
  const logging::tracer trace(u"PrivacyProtect::Camera::CCameraNotifier::OnRuleChanged");
  return winerr::kSuccess;
}

uint32_t CCameraNotifier::OnMissingRulesRemoved() {
  const logging::tracer trace(u"PrivacyProtect::Camera::CCameraNotifier::OnMissingRulesRemoved");
  return winerr::kSuccess;
}

uint32_t CCameraNotifier::OnStateChanged(uint32_t /*state*/) {
  const logging::tracer trace(u"PrivacyProtect::Camera::CCameraNotifier::OnStateChanged");
  return winerr::kSuccess;
}

void CCameraNotifier::_OnAccessAllowed(const AllowedAccessData& data) {
  static constexpr const char16_t* kFunction = u"PrivacyProtect::Camera::CCameraNotifier::_OnAccessAllowed";
  const logging::tracer trace(kFunction);
  // The handler is built as an argument, before BuildAndShow runs, and its console target is fixed
  // here from the flags.
  ShowAccessPopup(PopupTarget(kFunction),
                  ChooseByFlags(data.flags, kAllowedEventPopup, kAllowedAlternatePopup, kAllowedApplicationPopup),
                  data.display_name.c_str(), data.process_path.c_str(),
                  std::make_unique<AllowedAccessPopupHandler>(internal(), data));
}

void CCameraNotifier::_OnAccessBlocked(const BlockedAccessData& data) {
  static constexpr const char16_t* kFunction = u"PrivacyProtect::Camera::CCameraNotifier::_OnAccessBlocked";
  const logging::tracer trace(kFunction);
  ShowAccessPopup(PopupTarget(kFunction),
                  ChooseByFlags(data.flags, kBlockedEventPopup, kBlockedAlternatePopup, kBlockedApplicationPopup),
                  data.display_name.c_str(), data.process_path.c_str(),
                  std::make_unique<BlockedAccessPopupHandler>(internal(), data, camera_protect_, user_sid_));
}

}  // namespace PrivacyProtect::Camera
