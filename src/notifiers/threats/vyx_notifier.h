#pragma once
// Tells the user about detections of the behavioural detection component: one infected item, a group
// of infected items, or a blocked exploit. The popup's link opens the console on the event.

#include <cstdint>
#include <span>
#include <string_view>

#include "common/popup_building.h"
#include "common/popup_handler_base.h"
#include "common/subscribed_plugin.h"
#include "components/fyr_statistics.h"
#include "hub/notifications.h"

// Opens the console's events page on the detection.
class InfectedItemEventHandler final : public ConsoleLinkHandler {
 public:
  static constexpr uint32_t kNotifierCode = 7;
  static constexpr int32_t kEventsPage = 15;
  static constexpr uint32_t kShowEventTask = 912;

  InfectedItemEventHandler(INotificationsInternal* internal, uint32_t popup_code, uint64_t event_id);
};

class CVyxNotifier final : public INotificationsPlg, public IFyrStatisticsEvents {
 public:
  // The popup types the notifier registers, in order.
  enum PopupType : popup::TypeIndex { kItemShort, kItemDetails, kGroup, kExploitShort, kExploitDetails, kTypeCount };
  // Popup codes the handlers report with.
  static constexpr uint32_t kItemPopupCode = 34;
  static constexpr uint32_t kGroupPopupCode = 40;
  static constexpr uint32_t kExploitPopupCode = 41;

  CVyxNotifier() = default;
  ~CVyxNotifier() override;

  // Every popup the notifier shows (what its strings are checked against).
  static std::span<const popup::Popup> Popups();

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // Called on the component's threads; popups are built and shown there.
  void OnNewFyrStatistics(uint64_t event_id, int32_t item_count, const void* details,
                          const char16_t* item_name) override;
  void OnNewExploit(uint64_t event_id, const void* details, const char16_t* exploit_name) override;
  void OnReservedEvent2() override {}

 private:
  void ShowInfectedItemPopup(uint64_t event_id, const char16_t* item_name);
  void ShowInfectedGroupPopup(uint64_t event_id);
  void ShowExploitPopup(uint64_t event_id, const char16_t* exploit_name);
  void Show(const popup::Popup& popup, uint64_t event_id, std::u16string_view name);

  // Set by Init; UnInit clears it once the component delivers no more events.
  INotificationsInternal* internal_ = nullptr;
  qv::framework::subscribed_plugin<IFyrStatisticsClient> statistics_;
  popup::group_holder group_;
  popup::registered_types<kTypeCount> types_;
};
