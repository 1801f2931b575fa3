/*
 * Acts on a button of the online-banking popup: the start button launches the secure browser on
 * the alert's URL, and other buttons send a decision record when there is a reply function.
 */
#include "notifiers/network/qel_alert_reply.h"

#include "common/exception_guard.h"
#include "common/logging.h"
#include "notifiers/network/qel_command_line.h"
#include "notifiers/network/qel_records.h"
#include "notifiers/network/qel_secure_browser.h"
#include "platform/process.h"

int CQELAlertReply::OnButtonClicked(uint32_t button) {
  static constexpr const char16_t* kFunction = u"CQELAlertReply::OnButtonClicked";
  const logging::tracer trace(kFunction);
  common::Guarded(kFunction, [&] {
    if (button == kStartButton) {
      qel::StartSecureBrowser(qel::PopupStartArguments(alert_.url, platform::CurrentProcessId()));
    } else if (reply_ != nullptr) {
      const int32_t decision = button == kDecisionButton ? qel::kDecisionButton2 : qel::kDecisionOtherButton;
      reply_(context_, qel::DecisionRecord(alert_.url, alert_.user, decision));
    }
  });
  // Reported as interacted for every button, even when the guarded action threw.
  Report(kPopupResultInteracted);
  return 0;
}
