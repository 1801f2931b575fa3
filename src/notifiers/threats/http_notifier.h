#pragma once
// Shows the popups the traffic-inspection service asks for on the bus channel
// "cl.ignis.traffic.actions" (typically a threat in web traffic): the title and text its request
// carries, when the request is meant for the session this process runs in. Shown even while the user
// is busy.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "bus/msgbus.h"
#include "bus/subscription.h"
#include "common/popup_building.h"
#include "common/popup_handler_base.h"
#include "hub/notifications.h"

// Opens the console with an empty event selection: the service's requests name no event.
class AppVirusHandler final : public EventLinkHandler {
 public:
  static constexpr uint32_t kNotifierCode = 4;
  static constexpr uint32_t kPopupCode = 34;

  explicit AppVirusHandler(INotificationsInternal* internal)
      : EventLinkHandler(internal, kNotifierCode, kPopupCode, u"", u"AppVirusHandler::OnLinkClicked") {}
};

class HttpNotifier final : public INotificationsPlg {
 public:
  // Three types are registered, as the service's popups once had three layouts; only the last is
  // shown now.
  enum PopupType : popup::TypeIndex { kFirst, kSecond, kWebPopup, kTypeCount };

  static constexpr const char* kChannel = "cl.ignis.traffic.actions";
  static constexpr const char* kSender = "kelvane.dll";
  static constexpr const char* kPopupMethod = "ignistraffic.msg-popup";

  HttpNotifier() = default;
  ~HttpNotifier() override;

  static std::span<const popup::Popup> Popups();

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // On the bus's delivery threads, several at once; the popup is built and shown there without a
  // lock of the notifier's own. Ignored once UnInit has begun.
  void msgbusCallback(msgbus::imessage* message);

  // What this process calls itself on the bus: the host program's file name, ":" and the process id.
  static std::u16string ClientName();

 private:
  static void OnMessage(msgbus::imessage* message, void* context);
  void CreateBusClient();

  // Read by the bus callbacks; cleared by UnInit once the subscription is closed.
  std::atomic<INotificationsInternal*> internal_{nullptr};
  std::u16string client_name_;
  msgbus::subscription client_;
  popup::registered_types<kTypeCount> types_;
  popup::group_holder group_;
};
