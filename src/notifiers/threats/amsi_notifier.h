#pragma once
// Tells the user that the script scanning blocked a malicious PowerShell script or Office macro: one
// critical popup per detection stored in the events storage, whose link opens the console on the
// event.

#include <cstdint>
#include <memory>
#include <span>

#include "common/subscribed_plugin.h"
#include "components/events_storage.h"
#include "hub/notifications.h"
#include "notifiers/threats/amsi_popups.h"

class AmsiNotifier final : public INotificationsPlg, public events::EventsObserver {
 public:
  // Where the script scanning's events come from, and their types.
  static constexpr qv::Guid kScriptScanSource = qv::Guid::Parse("{13377467-207B-8AC6-AD4C-A317CAC87626}");
  static constexpr qv::Guid kPowerShellDetectionType = qv::Guid::Parse("{7BB73C96-1361-BEEA-964C-A427B628174F}");
  static constexpr qv::Guid kOfficeDetectionType = qv::Guid::Parse("{0DC4353D-E1BA-8041-6143-1855D1137BDA}");

  AmsiNotifier() = default;
  ~AmsiNotifier() override;

  static std::span<const popup::Popup> Popups() { return AmsiPopups::Popups(); }

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // On the events storage's threads; the popup is built and shown there.
  void OnEvent(const events::Event& event) override;

 private:
  void on_powershell_detection_event(const events::Event& event);
  void on_office_detection_event(const events::Event& event);

  // Made by Init before the observer is registered, destroyed by UnInit after it is removed: the
  // observer calls that read it run in between.
  std::unique_ptr<AmsiPopups> popups_;
  qv::framework::subscribed_plugin<IEventsStorageClient> storage_;
};
