#pragma once
// The popups of the ransomware recovery notifier: the outcome of one restored pack (its link opens
// the console on the event), and an encryption key restored.

#include <span>

#include "common/popup_building.h"
#include "components/ransomware_recover.h"
#include "hub/notifications.h"

class RansomwareRecoverPopups {
 public:
  static constexpr uint32_t kNotifierCode = 6;
  static constexpr uint32_t kPopupCode = 51;

  // Registers the popup type and creates the handle group; see has_group.
  explicit RansomwareRecoverPopups(INotificationsInternal& hub);
  RansomwareRecoverPopups(const RansomwareRecoverPopups&) = delete;
  RansomwareRecoverPopups& operator=(const RansomwareRecoverPopups&) = delete;

  // Every popup shown (what the strings are checked against).
  static std::span<const popup::Popup> Popups();
  // The popup an alert shows; null when it shows nothing (nothing was kept to restore, and nothing
  // failed).
  static const popup::Popup* PopupFor(const rwr::restored_alert& alert);

  bool has_group() const { return static_cast<bool>(group_); }

  // Called on the component's threads.
  void Show(const rwr::restored_alert& alert) const;
  void ShowSecureEFS() const;

 private:
  INotificationsInternal& hub_;
  popup::registered_types<1> types_;
  popup::group_holder group_;  // destroyed before the type is unregistered
};
