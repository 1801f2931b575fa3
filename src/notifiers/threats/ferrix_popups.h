#pragma once
// The popup of the protected-files notifier: an application was stopped from changing a protected
// file. Its second button opens the console on that application's page.

#include <cstdint>
#include <span>
#include <string>

#include "common/popup_building.h"
#include "common/popup_handler_base.h"
#include "hub/notifications.h"

// Button 2 opens the console's page of the application, button 1 keeps it blocked; both report
// "interacted", any other button "closed".
class FerrixAttemtPopupHandler final : public PopupHandlerBase {
 public:
  static constexpr uint32_t kNotifierCode = 6;
  static constexpr uint32_t kPopupCode = 51;
  static constexpr uint32_t kKeepBlockingButton = 1;
  static constexpr uint32_t kOpenApplicationButton = 2;

  FerrixAttemtPopupHandler(INotificationsInternal* internal, std::u16string application)
      : PopupHandlerBase(internal, kNotifierCode, kPopupCode), application_(std::move(application)) {}

  int OnButtonClicked(uint32_t button) override;

  // The console's arguments for the page of the application at `application` (the path exactly as
  // the component gave it: its id depends on letter case).
  static std::u16string ConsoleArguments(const std::u16string& application);

 private:
  std::u16string application_;
};

// The notifier's popup type and handle group; made in Init, destroyed in UnInit once the component
// delivers no more events.
class FerrixPopups {
 public:
  // Registers the popup type and creates the handle group; see has_group.
  explicit FerrixPopups(INotificationsInternal& hub);
  FerrixPopups(const FerrixPopups&) = delete;
  FerrixPopups& operator=(const FerrixPopups&) = delete;

  // Every popup shown (what the strings are checked against).
  static std::span<const popup::Popup> Popups();

  // False when the controller made no handle group.
  bool has_group() const { return static_cast<bool>(group_); }

  // Shows the popup about the application at `application`, named by the description of its version
  // information, else by its file name. Called on the component's threads.
  void Show(const std::u16string& application) const;

 private:
  INotificationsInternal& hub_;
  popup::registered_types<1> types_;
  popup::group_holder group_;  // destroyed before the type is unregistered
};
