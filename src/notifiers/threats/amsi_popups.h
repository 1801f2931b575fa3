#pragma once
// The script-scan notifier's popup: its one popup type, its handle group, and the critical popup of
// one blocked script or macro, shown through the controller directly (the user is told even while
// busy: the script was already stopped).

#include <cstdint>
#include <span>
#include <string_view>

#include "common/popup_building.h"
#include "hub/notifications.h"

class AmsiPopups {
 public:
  static constexpr uint32_t kNotifierCode = 1;
  static constexpr uint32_t kPopupCode = 51;

  // Registers the popup type and creates the handle group; gives them back when destroyed.
  explicit AmsiPopups(INotificationsInternal& internal);
  AmsiPopups(const AmsiPopups&) = delete;
  AmsiPopups& operator=(const AmsiPopups&) = delete;

  static std::span<const popup::Popup> Popups();

  // Shows the popup of event `event_id` about the detected object `name`; its link opens the console
  // on the event. Called on the events storage's threads.
  void show(uint64_t event_id, std::u16string_view name);

 private:
  INotificationsInternal& internal_;
  popup::registered_types<1> types_;
  popup::group_holder group_;
};
