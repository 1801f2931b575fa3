/*
 * Builds the console destinations that the privacy popups point to, and the handler of a popup
 * whose one button opens one of them. OpenConsole turns a failing Open into a log line, so a click
 * never passes an error code back to the popup.
 */
#include "notifiers/privacy/access_popup_handler.h"

#include "common/application_identity.h"
#include "common/exception_guard.h"
#include "common/logging.h"
#include "hub/notifications.h"

namespace PrivacyProtect {
namespace {

constexpr int32_t kPrivacyPage = 26;

}  // namespace

common::ConsoleTarget ApplicationPage(uint32_t task, const std::u16string& process_path) {
  return common::ConsoleTarget::Task(kPrivacyPage, task, common::ApplicationIdText(process_path.c_str()));
}

common::ConsoleTarget AccessTarget(uint32_t flags, uint64_t event_id, uint32_t task,
                                   const std::u16string& process_path) {
  // For example, flags 24 contain bit 16, so the event target wins whatever bit 8 says; flags 8
  // fall through to the application page.
  if ((flags & kEventFlag) != 0) return common::ConsoleTarget::Event(event_id);
  return ApplicationPage(task, process_path);
}

void OpenConsole(const common::ConsoleTarget& target, const char16_t* function) {
  // A nonzero code from Open is logged; the call runs inside common::Guarded under the same
  // function name.
  common::Guarded(function, [&] {
    if (const uint32_t code = target.Open()) logging::LogError(function, u"OpenHalvorn failed err:", code);
  });
}

int ConsoleButtonHandler::OnButtonClicked(uint32_t button) {
  const logging::tracer trace(function_);
  // Any button other than 1 reports closed; Report runs on both paths, and the method always
  // answers 0.
  uint32_t result = kPopupResultClosed;
  if (button == 1) {
    OpenConsole(target_, function_);
    result = kPopupResultInteracted;
  }
  Report(result);
  return 0;
}

}  // namespace PrivacyProtect
