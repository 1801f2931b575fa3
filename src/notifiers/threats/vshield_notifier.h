#pragma once
// Shows the popups of the real-time file scan: infected files it blocked (source A) and files it
// cleaned, cleaning that needs a restart and unwanted applications (source B), each stored as an
// event of the events storage. Every popup has a short form and a details form; its link opens the
// console on the event.

#include <cstdint>
#include <span>
#include <string_view>

#include "common/popup_building.h"
#include "common/subscribed_plugin.h"
#include "components/events_storage.h"
#include "hub/notifications.h"

class VShieldNotifier final : public INotificationsPlg, public events::EventsObserver {
 public:
  // The popup types the notifier registers, in order.
  enum PopupType : popup::TypeIndex {
    kCleanedShort,
    kCleanedDetails,
    kRestartShort,
    kRestartDetails,
    kUnwantedShort,
    kUnwantedDetails,
    kStoppedShort,
    kStoppedDetails,
    kBlockedShort,
    kBlockedDetails,
    kTypeCount
  };

  static constexpr uint32_t kNotifierCode = 1;

  // Source A: the file scan's detections (A1 when the process that opened the file was stopped too,
  // else A2). Source B: a file cleaned (B1), cleaning that needs a restart (B2), an unwanted
  // application (B3).
  static constexpr qv::Guid kFileScanSource = qv::Guid::Parse("{C08D636F-E289-8C84-CF45-87F294A8C8A0}");
  static constexpr qv::Guid kFileDetectionType = qv::Guid::Parse("{B08F59B0-C52B-BE64-AB4D-E37DB27A3E21}");
  static constexpr qv::Guid kCleaningSource = qv::Guid::Parse("{C09AC55B-0A02-A989-0F41-0EC8E16EB4CF}");
  static constexpr qv::Guid kFileCleanedType = qv::Guid::Parse("{CE86D8E6-A594-B44C-3448-B2261C4EF26C}");
  static constexpr qv::Guid kRestartNeededType = qv::Guid::Parse("{15EEAF72-8846-BDA2-6D45-96D0C55FC505}");
  static constexpr qv::Guid kUnwantedApplicationType = qv::Guid::Parse("{FC56597E-9BB8-BF98-694C-7A6EE5F2AC1B}");

  VShieldNotifier() = default;
  ~VShieldNotifier() override;

  static std::span<const popup::Popup> Popups();

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // On the events storage's threads; popups are built and shown there.
  void OnEvent(const events::Event& event) override;

 private:
  void OnFileDetection(const events::Event& event);
  void OnUnwantedApplication(const events::Event& event);
  void Show(const popup::Popup& popup, uint64_t event_id, std::u16string_view name = {});

  // Set by Init; UnInit clears it once the storage delivers no more events.
  INotificationsInternal* internal_ = nullptr;
  qv::framework::subscribed_plugin<IEventsStorageClient> storage_;
  popup::group_holder group_;
  popup::registered_types<kTypeCount> types_;
};
