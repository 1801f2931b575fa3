/*
 * Turns a popup's close, expiry and link click into results reported to the hub under the
 * handler's two codes, each call made inside common::Guarded.
 */
#include "common/popup_handler_base.h"

#include "common/exception_guard.h"
#include "common/logging.h"
#include "host/errors.h"

int PopupHandlerBase::OnCloseClicked() {
  Report(kPopupResultClosed);
  return 0;
}

// Unlike a close, which always answers 0, expiry hands back whatever Report answered.
int PopupHandlerBase::OnExpired() { return static_cast<int>(Report(kPopupResultExpired)); }

uint32_t PopupHandlerBase::Report(uint32_t result) const {
  return common::Guarded(u"PopupHandlerBase::Report", winerr::kGenFailure,
                         [&] { return internal_->ReportPopupResult(notifier_code_, popup_code_, &result); });
}

int ConsoleLinkHandler::OnLinkClicked() {
  common::Guarded(failure_log_.function, [&] {
    // A failed open is only logged; the click is still reported as interacted below.
    if (const uint32_t code = target_.Open()) logging::LogError(failure_log_.function, failure_log_.message, code);
  });
  Report(kPopupResultInteracted);
  return 0;
}
