#pragma once
// Tells the user about online-banking sites: the suite's online-banking protection sends an alert
// over the bus when the user reaches a banking or shopping site; the notifier checks that the alert
// is for this user session and that no local rule exempts the site, then starts the secure browser
// for the site at once or asks the user with a popup. Every alert handled is answered with a
// notification record, the user's answer with a decision record.
//
// Threads: messages arrive on the bus's delivery threads and only post a work item; alerts are
// handled one at a time, in arrival order, on the notifier's serial executor; popup callbacks come on
// the popup controller's threads. Records may be sent from all three.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bus/msgbus.h"
#include "common/mutex.h"
#include "common/popup_building.h"
#include "common/serial_executor_holder.h"
#include "host/serv_main.h"
#include "hub/notifications.h"
#include "notifiers/network/qel_alert.h"
#include "notifiers/network/qel_bus_client.h"
#include "notifiers/network/qel_rules.h"

class QelNotifier final : public INotificationsPlg {
 public:
  enum PopupType : popup::TypeIndex { kAlertType, kTypeCount };

  QelNotifier() = default;
  // The client goes first (declared last): no message is handed on once destruction starts.
  ~QelNotifier() override = default;

  // Every popup the notifier shows.
  static std::span<const popup::Popup> Popups();

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // Reads the rules file (once, at Init).
  void LoadAlertRules();
  // On the bus's delivery threads: a message of the online-banking module.
  void qelmsgbusCallback(msgbus::imessage* message);
  // On the serial executor: one alert.
  void _ShowAlertWorker(const CQELAlert& alert);
  // Sends `record` (a decision record) to the protection, and its notification record when it is one
  // of the user's decisions. Any thread.
  void ReplyToQELEvent(std::span<const uint8_t> record) EXCLUDES(client_mutex_);
  // The name of the desktop that receives user input, or empty.
  static std::u16string GetCurrentInputDesktopName();

 private:
  static void Receive(msgbus::imessage* message, void* context);
  static void Reply(void* context, std::span<const uint8_t> record);
  // Posts a record of encapsulated type `type`; the post's result, 0xFFFFFFFF without a client.
  uint32_t Send(int32_t type, std::span<const uint8_t> record) EXCLUDES(client_mutex_);
  void SendNotification(const CQELAlert& alert, const std::u16string& result);
  // Asks the user; false when no popup could be made.
  bool AskUser(const CQELAlert& alert);

  INotificationsInternal* internal_ = nullptr;
  IComponentManager* components_ = nullptr;
  IEventQueue* queue_ = nullptr;
  qv::framework::serial_executor_holder executor_;
  popup::registered_types<kTypeCount> types_;
  popup::group_holder group_;
  std::vector<qel::AlertRule> rules_;
  // Guards the client's lifetime against sends from the executor and the popups; taken last.
  common::Mutex client_mutex_;
  std::unique_ptr<qel::QelBusClient> client_ GUARDED_BY(client_mutex_);
};
