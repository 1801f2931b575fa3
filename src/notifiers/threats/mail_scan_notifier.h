#pragma once
// Tells the user that the traffic scanner found an infected item in a mail received over POP3 or sent
// over SMTP: a two-state critical popup, shown even while the user is busy, whose link opens the
// console on the scanner's event.

#include <cstdint>
#include <span>
#include <string>

#include "bus/msgbus.h"
#include "common/plugin_holder.h"
#include "common/popup_building.h"
#include "common/popup_handler_base.h"
#include "components/ignis_traffic.h"
#include "hub/notifications.h"

namespace mail_scan {
struct EmailVirusinfo;
}

// Opens the console on the scanner's event.
class MailScanHandler final : public EventLinkHandler {
 public:
  static constexpr uint32_t kNotifierCode = 1;
  static constexpr uint32_t kPopupCode = 60;

  MailScanHandler(INotificationsInternal* internal, const std::u16string& event_id)
      : EventLinkHandler(internal, kNotifierCode, kPopupCode, event_id, u"MailScanHandler::OnLinkClicked") {}
};

class MailScanNotifier final : public INotificationsPlg {
 public:
  enum PopupType : popup::TypeIndex { kShort, kDetails, kTypeCount };

  MailScanNotifier() = default;
  ~MailScanNotifier() override;

  static std::span<const popup::Popup> Popups();

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // On the traffic scanner's threads; the popup is built and shown there, without a lock: Init sets
  // everything it reads before the listener is registered, and UnInit changes it only after the
  // listener is removed.
  void OnIgnisTrafficMessage(msgbus::imessage* message);

 private:
  static void OnMessage(msgbus::imessage* message, void* context);
  void NotifyInfectedObject(const mail_scan::EmailVirusinfo& record);

  IServMain* serv_main_ = nullptr;
  INotificationsInternal* internal_ = nullptr;
  qv::framework::plugin_holder<ignis::icomm> component_;
  ignis::ilistener* listener_ = nullptr;
  popup::registered_types<kTypeCount> types_;
  popup::group_holder group_;
};
