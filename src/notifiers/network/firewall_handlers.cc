/*
 * Builds the firewall's popup handlers. The block and port scan handlers only pass their codes,
 * console target and log labels to ConsoleLinkHandler. ParanoidEventHandler records the button the
 * user clicked and opens the application's folder on a link click. On Release it hands the
 * decision to its callback, then deletes itself.
 */
#include "notifiers/network/firewall_handlers.h"

#include <utility>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/text_utils.h"
#include "hub/notifications.h"
#include "platform/shell.h"

BlockHandler::BlockHandler(INotificationsInternal* internal, uint64_t event_id)
    : ConsoleLinkHandler(internal, firewall::kNotifierCode, kPopupCode, common::ConsoleTarget::Event(event_id),
                         {u"BlockHandler::OnLinkClicked", u"Failed to open halvorn err:"}) {}

PortscanHandler::PortscanHandler(INotificationsInternal* internal, uint64_t event_id)
    : ConsoleLinkHandler(internal, firewall::kNotifierCode, kPopupCode, common::ConsoleTarget::Event(event_id),
                         {u"PortscanHandler::OnLinkClicked", u"Failed to open halvorn err:"}) {}

ParanoidEventHandler::ParanoidEventHandler(uint32_t popup_code, INotificationsInternal* internal,
                                           const firewall::AlertRecord& record, DecisionCallback on_decision)
    : PopupHandlerBase(internal, firewall::kNotifierCode, popup_code),
      folder_(record.kind == 1 || record.kind == 2 ? std::u16string(common::FolderPart(record.application_path))
                                                   : std::u16string()),
      on_decision_(std::move(on_decision)) {}

void ParanoidEventHandler::Release() {
  if (on_decision_) {
    // std::exchange clears on_decision_ before the call, so the callback runs at most once. If no
    // button was clicked, decision_ is still 0, meaning no choice.
    common::Guarded(u"ParanoidEventHandler::Release", [&] { std::exchange(on_decision_, nullptr)(decision_); });
  }
  delete this;
}

int ParanoidEventHandler::OnButtonClicked(uint32_t button) {
  // Button 0 gives 2 and button 1 gives 1, the codes that record_choice turns into first and
  // second button. Any other index leaves the decision as it was.
  if (button == 0) decision_ = 2;
  if (button == 1) decision_ = 1;
  Report(kPopupResultInteracted);
  return 0;
}

int ParanoidEventHandler::OnLinkClicked() {
  // Every path returns 1. A failure to open the folder is only logged.
  if (folder_.empty()) return 1;
  common::Guarded(u"ParanoidEventHandler::OnLinkClicked", [&] {
    if (const uint32_t code = platform::OpenFolderInShell(folder_)) {
      logging::LogError(u"ParanoidEventHandler::OnLinkClicked", u"Failed to open the folder, err: ", code);
    }
  });
  return 1;
}
