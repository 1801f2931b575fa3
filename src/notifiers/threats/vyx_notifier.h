#pragma once
// Tells the user about detections of the behavioural detection component: one infected item, a group
// of infected items, or a blocked exploit. The popup's link opens the console on the event.

#include <cstdint>
#include <string>

#include "common/plugin_holder.h"
#include "common/popup_building.h"
#include "common/popup_handler_base.h"
#include "components/fyr_statistics.h"
#include "hub/notifications.h"

class InfectedItemEventHandler final : public PopupHandlerBase {
 public:
  static constexpr uint32_t kNotifierCode = 7;

  InfectedItemEventHandler(INotificationsInternal* internal, uint32_t popup_code, uint64_t event_id)
      : PopupHandlerBase(internal, kNotifierCode, popup_code), event_id_(event_id) {}

  int OnLinkClicked() override;

 private:
  uint64_t event_id_;
};

class CVyxNotifier final : public INotificationsPlg, public IFyrStatisticsEvents {
 public:
  // Popup codes the handlers report with.
  static constexpr uint32_t kItemPopupCode = 34;
  static constexpr uint32_t kGroupPopupCode = 40;
  static constexpr uint32_t kExploitPopupCode = 41;

  CVyxNotifier() = default;
  ~CVyxNotifier() override;

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;

  // Called on the component's threads; popups are built and shown there.
  void OnNewFyrStatistics(uint64_t event_id, int32_t item_count, const void* details,
                          const char16_t* item_name) override;
  void OnNewExploit(uint64_t event_id, const void* details, const char16_t* exploit_name) override;
  void OnReservedEvent2() override {}

 private:
  enum PopupTypeIndex { kItemShort, kItemDetails, kGroup, kExploitShort, kExploitDetails, kTypeCount };

  // The pages of one popup: a compact page and, when the popup has one, its details page.
  struct TwoPagePopup {
    PopupTypeIndex compact;
    PopupTypeIndex details;
    uint32_t popup_code;
    uint32_t title;
    uint32_t compact_text;  // "{0}" is replaced by the name
    uint32_t details_text;
    uint32_t mode;
  };

  void ShowInfectedItemPopup(uint64_t event_id, const char16_t* item_name);
  void ShowInfectedGroupPopup(uint64_t event_id);
  void ShowExploitPopup(uint64_t event_id, const char16_t* exploit_name);
  void ShowTwoPagePopup(const TwoPagePopup& popup, uint64_t event_id, const char16_t* name);
  // What every page carries: its handler, the link caption, the time-out and the icon.
  void BuildBasicPopupHandle(popup::Handle& handle, PopupTypeIndex type, uint32_t popup_code, uint64_t event_id);

  INotificationsInternal* internal_ = nullptr;
  qv::framework::plugin_holder<IFyrStatisticsClient> statistics_;
  popup::group_holder group_;
  popup::registered_types<kTypeCount> types_;
};
