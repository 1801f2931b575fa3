#pragma once
// The common base of every popup's event handler: closing and expiry become popup results for the
// hub, tagged with the notifier's and the popup's codes.

#include <cstdint>

#include "host/popup_controller.h"
#include "hub/notifications.h"

class PopupHandlerBase : public popup::EventHandler {
 public:
  PopupHandlerBase(INotificationsInternal* internal, uint32_t notifier_code, uint32_t popup_code)
      : internal_(internal), notifier_code_(notifier_code), popup_code_(popup_code) {}

  // Destroys the handler: each popup owns the handlers set on it.
  void Release() override { delete this; }
  int OnButtonClicked(uint32_t /*button*/) override { return 1; }
  int OnLinkClicked() override { return 0; }
  int OnCloseClicked() override;
  int OnMouseEnter() override { return 1; }
  int OnMouseLeave() override { return 1; }
  void OnShow() override {}
  int OnExpired() override;
  void OnEndNotification() override {}

  uint32_t notifier_code() const { return notifier_code_; }
  uint32_t popup_code() const { return popup_code_; }

 protected:
  // Reports `result` (a PopupResult) with this handler's codes; answers the hub's code.
  uint32_t Report(uint32_t result) const;

  INotificationsInternal* internal() const { return internal_; }

 private:
  INotificationsInternal* internal_;  // not owned
  uint32_t notifier_code_;
  uint32_t popup_code_;
};

// Opens the product console on the event the popup is about when its link is clicked.
class NotificationOpenerPopupHandler : public PopupHandlerBase {
 public:
  NotificationOpenerPopupHandler(INotificationsInternal* internal, uint32_t notifier_code, uint32_t popup_code,
                                 uint64_t event_id)
      : PopupHandlerBase(internal, notifier_code, popup_code), event_id_(event_id) {}

  int OnLinkClicked() override;

 private:
  uint64_t event_id_;
};
