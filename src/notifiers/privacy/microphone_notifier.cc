/*
 * Implements the microphone notifier on the same base as the camera one, with a single path for an
 * access that starts. OnMicrophoneAccess filters the access on the component's thread and posts a
 * Session. _OnAccessStarted then picks one of three popups by the access flags. Each popup has one
 * button that opens the console, and no rule is added. The registration helpers follow the camera
 * ones, without the SID lookup.
 */
#include "notifiers/privacy/microphone_notifier.h"

#include <memory>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "host/errors.h"
#include "notifiers/privacy/access_popups.h"

namespace PrivacyProtect::Microphone {
namespace {

using popup::Text;

// Every variant uses kIconWarn and route kForce and sets no timeout, unlike the camera's allowed
// popups; all three carry handler code 50.
constexpr popup::Popup AccessPopup(Text text) {
  return {.type = CMicrophoneNotifier::kAccessType,
          .pages = {{.type = CMicrophoneNotifier::kAccessType,
                     .handler = AllowedAccessPopupHandler::kPopupCode,
                     .title = Text::String(453),
                     .text = text,
                     .icon = popup::kIconWarn,
                     .buttons = {{.number = 1, .caption = Text::String(454)}}}},
          .route = popup::Route::kForce};
}

// The application name is value 0.
constexpr popup::Popup kEventPopup = AccessPopup(Text::String(452));
// Only the event variant's text is a plain string; the two others take the application name as
// value 0.
constexpr popup::Popup kAlternatePopup = AccessPopup(Text::FormattedString(451));
constexpr popup::Popup kApplicationPopup = AccessPopup(Text::FormattedString(450));

}  // namespace

// The console target is fixed at construction from the session's flags, event id and path; the
// handler keeps only that target, not the session.
AllowedAccessPopupHandler::AllowedAccessPopupHandler(INotificationsInternal* internal, const Session& session)
    : ConsoleButtonHandler(
          internal, kNotifierCode, kPopupCode,
          AccessTarget(session.GetFlags(), session.GetEventId(), kMicrophoneTask, session.GetProcessPath()),
          u"PrivacyProtect::Microphone::AllowedAccessPopupHandler::OnButtonClicked") {}

CMicrophoneNotifier::CMicrophoneNotifier()
    : AccessNotifier({u"PrivacyProtect::Microphone::CMicrophoneNotifier::Init",
                      u"PrivacyProtect::Microphone::CMicrophoneNotifier::UnInit"}) {}

CMicrophoneNotifier::~CMicrophoneNotifier() {
  const logging::tracer trace(u"PrivacyProtect::Microphone::CMicrophoneNotifier::~CMicrophoneNotifier");
}

std::span<const popup::Popup> CMicrophoneNotifier::Popups() {
  // Three entries, all of kAccessType; the second registered type has no popup here.
  static constexpr popup::Popup kPopups[] = {kEventPopup, kAlternatePopup, kApplicationPopup};
  return kPopups;
}

bool CMicrophoneNotifier::BindProtection(IPrivacyProtectClient& client) {
  // A null answer makes BindProtection return false, and Init then fails with kNoInterface.
  microphone_protect_ = static_cast<IMicrophoneProtect*>(client.QueryInterface(IMicrophoneProtect::iid));
  return microphone_protect_ != nullptr;
}

uint32_t CMicrophoneNotifier::RegisterMicrophoneEvents() {
  static constexpr const char16_t* kFunction =
      u"PrivacyProtect::Microphone::CMicrophoneNotifier::RegisterMicrophoneEvents";
  const logging::tracer trace(kFunction);
  uint32_t code = winerr::kGenFailure;
  if (microphone_protect_ == nullptr) {
    logging::LogError(kFunction, u"m_pMicrophoneProtect is null");
  } else {
    code = microphone_protect_->RegisterEventsSink(this, IMicrophoneProtect::IEvents::iid);
    if (code != winerr::kSuccess) logging::LogError(kFunction, u"Failed to register camprot events handler");
  }
  // Any failure, a null interface included, runs the unregister helper, which in the null case
  // only logs.
  if (code != winerr::kSuccess) UnregisterMicrophoneEvents();
  return code;
}

void CMicrophoneNotifier::UnregisterMicrophoneEvents() {
  if (microphone_protect_ == nullptr) {
    logging::LogError(u"PrivacyProtect::Microphone::CMicrophoneNotifier::UnregisterMicrophoneEvents",
                      u"m_pMicrophoneProtect is null");
    return;
  }
  microphone_protect_->UnregisterEventsSink(this);
}

uint32_t CMicrophoneNotifier::OnMicrophoneAccess(const ISession* session, bool flag) {
  static constexpr const char16_t* kFunction = u"PrivacyProtect::Microphone::CMicrophoneNotifier::OnMicrophoneAccess";
  // Answers success and ignores the access before Init, after UnInit, when flag is false or when
  // the session is null.
  if (internal() == nullptr || !flag || session == nullptr) return winerr::kSuccess;
  common::Guarded(kFunction, [&] {
    logging::Printf(logging::kLevelInfo, kFunction,
                    u"Access for process %s pid %d accessing microphone device %s [event id: %I64u]",
                    session->GetProcessPath(), session->GetProcessId(), session->GetDeviceName(),
                    session->GetEventId());
    // There is no allowed or blocked split here: every access is shown unless IsNotify answers 0.
    if (session->IsNotify() == 0) {
      logging::Printf(logging::kLevelInfo, kFunction, u"Access not notified to the user.");
      return;
    }
    // Posts a Session built from *session, which Post copies once more into the work item, so the
    // component's pointer is not needed after this call.
    Post(u"CMicrophoneNotifier::_OnAccessStarted", &CMicrophoneNotifier::_OnAccessStarted, Session(*session));
  });
  // Success is answered on every path, whatever happens inside the guard.
  return winerr::kSuccess;
}

void CMicrophoneNotifier::_OnAccessStarted(const Session& session) {
  static constexpr const char16_t* kFunction = u"PrivacyProtect::Microphone::CMicrophoneNotifier::_OnAccessStarted";
  const logging::tracer trace(kFunction);
  // The display name and the path are read from the work item's Session during the call; the
  // handler receives the same Session to fix its target.
  ShowAccessPopup(PopupTarget(kFunction),
                  ChooseByFlags(session.GetFlags(), kEventPopup, kAlternatePopup, kApplicationPopup),
                  session.GetApplicationDisplayName(), session.GetProcessPath(),
                  std::make_unique<AllowedAccessPopupHandler>(internal(), session));
}

}  // namespace PrivacyProtect::Microphone
