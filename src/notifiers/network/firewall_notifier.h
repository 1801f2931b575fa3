#pragma once
// Tells the user about the firewall: connections and port scans it blocked (events of the events
// storage), and, in its alert mode, asks whether a program may use the network (questions on the
// firewall's bus channel, answered with the user's decision).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "bus/msgbus.h"
#include "common/popup_building.h"
#include "common/subscribed_plugin.h"
#include "components/events_storage.h"
#include "hub/notifications.h"
#include "notifiers/network/firewall_alert_decisions.h"
#include "notifiers/network/firewall_comm_client.h"

namespace firewall {
struct AlertRecord;
}

class FirewallNotifier final : public INotificationsPlg, public events::EventsObserver {
 public:
  // The popup types the notifier registers, in order.
  enum PopupType : popup::TypeIndex {
    kPortScanShort,
    kPortScanDetails,
    kAlert,
    kBlockedShort,
    kBlockedDetails,
    kTypeCount
  };

  // Where the firewall's events come from, and their types.
  static constexpr qv::Guid kFirewallSource = qv::Guid::Parse("{39149E73-7C8E-AB2D-F54E-3BDE30C66AD4}");
  static constexpr qv::Guid kPortScanType = qv::Guid::Parse("{9003D414-9606-BB12-AF4D-44AF7147AE6B}");
  static constexpr qv::Guid kBlockedTrafficType = qv::Guid::Parse("{7799312C-3330-8817-6B46-78EF3B7F8F52}");
  static constexpr const char* kAlertMethod = "paranoid_alert_event";

  FirewallNotifier();
  ~FirewallNotifier() override;

  // Every popup the notifier shows, and the strings it composes texts from at run time.
  static std::span<const popup::Popup> Popups();
  static std::span<const uint32_t> ComposedStringIds();

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // On the events storage's threads.
  void OnEvent(const events::Event& event) override;
  void on_blocked_traffic(const events::Event& event);
  void on_port_blocked(const events::Event& event);
  // On the bus's delivery threads: one alert question of the firewall.
  void on_paranoid_alert_event(msgbus::imessage* message);

 private:
  using EventHandler = void (FirewallNotifier::*)(msgbus::imessage* message);

  void SetUpChannel();
  static void DispatchMethod(msgbus::imessage* message, void* context);
  void Reply(msgbus::imessage* question, int32_t decision) const;
  // Shows the alert popup for `record`; false when nothing was shown.
  bool ShowAlert(const std::string& token, const firewall::AlertRecord& record);
  std::u16string ConnectionAlertText(const firewall::AlertRecord& record, const std::u16string& name) const;

  INotificationsInternal* internal_ = nullptr;
  IComponentManager* components_ = nullptr;
  qv::framework::subscribed_plugin<IEventsStorageClient> storage_;
  msgbus::ibus* bus_ = nullptr;
  std::unique_ptr<firewall::comm::client> channel_;
  std::unordered_map<std::string, EventHandler> event_handlers_;
  popup::registered_types<kTypeCount> types_;
  popup::group_holder group_;
  // Shared with the alert popups' handlers, which may be released after the notifier is gone.
  std::shared_ptr<firewall::AlertDecisions> decisions_;
};
