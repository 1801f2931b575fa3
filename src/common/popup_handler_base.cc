#include "common/popup_handler_base.h"

#include "common/console_launcher.h"
#include "common/logging.h"

int PopupHandlerBase::OnCloseClicked() {
  Report(kPopupResultClosed);
  return 0;
}

int PopupHandlerBase::OnExpired() { return static_cast<int>(Report(kPopupResultExpired)); }

uint32_t PopupHandlerBase::Report(uint32_t result) const {
  return internal_->ReportPopupResult(notifier_code_, popup_code_, &result);
}

int NotificationOpenerPopupHandler::OnLinkClicked() {
  if (const uint32_t code = OpenHalvornNotification(event_id_)) {
    logging::logger_stream(logging::kLevelError, u"NotificationOpenerPopupHandler::OnLinkClicked")
        << u"OpenHalvornNotification failed err: " << code;
  }
  Report(kPopupResultInteracted);
  return 0;
}
