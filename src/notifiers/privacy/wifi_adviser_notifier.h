#pragma once
// Tells the user about the Wi-Fi network the computer joined, as the Wi-Fi agent judged it: asks
// whether the network is the user's home or office, warns about an unsafe one (offering the VPN
// application), and writes the user's answers into the agent's network record.

#include <cstdint>
#include <span>

#include "common/popup_building.h"
#include "common/subscribed_plugin.h"
#include "components/wifi_agent.h"
#include "hub/notifications.h"

class WifiAdviserNotifier final : public INotificationsPlg {
 public:
  // The popup types the notifier registers, in order.
  enum PopupType : popup::TypeIndex { kHome, kOffice, kUnsafe, kUnsafeHome, kUnsafeOffice, kTypeCount };

  // The popups' handlers (wifi_adviser_handlers.h).
  class HomeNetworkEventHandler;
  class OfficeNetworkEventHandler;
  class UnsafeNetworkEventHandler;
  class UnsafeHomeNetworkEventHandler;
  class UnsafeOfficeNetworkEventHandler;

  WifiAdviserNotifier() = default;
  ~WifiAdviserNotifier() override;

  // Every popup the notifier shows (what its strings are checked against).
  static std::span<const popup::Popup> Popups();

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // The Wi-Fi agent's callback, on its threads; `context` is the notifier. Popups are built and shown
  // there.
  static void OnWifiEvent(WifiDataPtr<WifiPopupData> data, void* context);

  void ShowWifiAdviserPopup_HomeNetwork(WifiDataPtr<WifiPopupData> data);
  void ShowWifiAdviserPopup_OfficeNetwork(WifiDataPtr<WifiPopupData> data);
  void ShowWifiAdviserPopup_UnsafeNetwork(WifiDataPtr<WifiPopupData> data);
  void ShowWifiAdviserPopup_UnsafeHomeNetwork(WifiDataPtr<WifiPopupData> data);
  void ShowWifiAdviserPopup_UnsafeOfficeNetwork(WifiDataPtr<WifiPopupData> data);

 private:
  struct PopupChoice;

  void OnNetwork(WifiDataPtr<WifiPopupData> data);
  void InitializePopupTypes();
  void UninitializePopupTypes();
  // The common steps of the show operations: checks, the popup chosen for the record, the name, the
  // handler (of type Handler, holding a copy of `data`), build and show.
  template <class Handler>
  void Show(const char16_t* function, WifiDataPtr<WifiPopupData> data, const PopupChoice& choice);

  // Set by Init; UnInit clears it once the agent delivers no more networks.
  INotificationsInternal* internal_ = nullptr;
  popup::group_holder group_;
  qv::framework::subscribed_plugin<IWifiAgentPlugin> agent_;
  popup::registered_types<kTypeCount> types_;
};
