#pragma once
// The handlers of the Wi-Fi adviser's popups. Each keeps a reference to the Wi-Fi agent's object
// until its popup releases it, writes the user's answer into the network record and sets the agent's
// event once the popup has ended, so that the agent reads the answers then. Called on the popup
// controller's threads, one callback at a time per popup.

#include <cstdint>
#include <optional>
#include <string>

#include "common/popup_handler_base.h"
#include "components/wifi_agent.h"
#include "notifiers/privacy/wifi_adviser_notifier.h"
#include "notifiers/privacy/wifi_network_record.h"

namespace wifi {

inline constexpr uint32_t kNotifierCode = 3;

// What the answers of one kind of popup write.
struct AnswerFields {
  enum class Answer : uint8_t { kNone, kHome, kOffice };
  // The handler's class name, which its failures are logged under.
  const char16_t* name;
  uint32_t popup_code;
  // Where the first button (1), the second (2) and the close box (3) are written.
  Answer answer;
  // Every answer also marks the unsafe popup answered.
  bool unsafe;
  // The first button opens the VPN application.
  bool opens_vpn;
};

class NetworkEventHandler : public PopupHandlerBase {
 public:
  NetworkEventHandler(INotificationsInternal* internal, WifiDataPtr<WifiPopupData> data, const AnswerFields& fields);
  // A popup that goes without an end notification (discarded before it was shown, never made) has
  // ended all the same: the agent is told then.
  ~NetworkEventHandler() override;

  // Buttons 0 and 1 answer and report "interacted"; any other does nothing.
  int OnButtonClicked(uint32_t button) override;
  // Answers "closed" and reports it.
  int OnCloseClicked() override;
  // Sets the agent's end event, if the object carries one.
  void OnEndNotification() override;

 private:
  // The record, or nothing (logged under the operation) when the object or its record is gone.
  std::optional<NetworkRecord> Record(std::u16string_view operation) const;
  void WriteAnswer(NetworkRecord& record, uint32_t answer) const;
  std::u16string Function(std::u16string_view operation) const;
  void TellEnd();

  WifiDataPtr<WifiPopupData> data_;
  const AnswerFields& fields_;
  bool end_told_ = false;
};

}  // namespace wifi

class WifiAdviserNotifier::HomeNetworkEventHandler final : public wifi::NetworkEventHandler {
 public:
  static constexpr uint32_t kPopupCode = 63;
  HomeNetworkEventHandler(INotificationsInternal* internal, WifiDataPtr<WifiPopupData> data);
};

class WifiAdviserNotifier::OfficeNetworkEventHandler final : public wifi::NetworkEventHandler {
 public:
  static constexpr uint32_t kPopupCode = 87;
  OfficeNetworkEventHandler(INotificationsInternal* internal, WifiDataPtr<WifiPopupData> data);
};

// Its first button opens the VPN application.
class WifiAdviserNotifier::UnsafeNetworkEventHandler final : public wifi::NetworkEventHandler {
 public:
  static constexpr uint32_t kPopupCode = 64;
  UnsafeNetworkEventHandler(INotificationsInternal* internal, WifiDataPtr<WifiPopupData> data);
};

class WifiAdviserNotifier::UnsafeHomeNetworkEventHandler final : public wifi::NetworkEventHandler {
 public:
  static constexpr uint32_t kPopupCode = 65;
  UnsafeHomeNetworkEventHandler(INotificationsInternal* internal, WifiDataPtr<WifiPopupData> data);
};

class WifiAdviserNotifier::UnsafeOfficeNetworkEventHandler final : public wifi::NetworkEventHandler {
 public:
  static constexpr uint32_t kPopupCode = 88;
  UnsafeOfficeNetworkEventHandler(INotificationsInternal* internal, WifiDataPtr<WifiPopupData> data);
};
