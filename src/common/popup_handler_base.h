#pragma once
// The common base of every popup's event handler: closing and expiry become popup results for the
// hub, tagged with the notifier's and the popup's codes. Handlers are called on the popup controller's
// threads (see host/popup_controller.h) and touch only their own fields and the hub.

#include <cstdint>
#include <string>
#include <utility>

#include "common/console_target.h"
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

// A popup whose link opens the product console on its target. The click is reported "interacted"
// whether or not the console could be started; a failed start is logged as the handler's own
// function name and message followed by the error number.
class ConsoleLinkHandler : public PopupHandlerBase {
 public:
  struct FailureLog {
    const char16_t* function;
    const char16_t* message;
  };

  ConsoleLinkHandler(INotificationsInternal* internal, uint32_t notifier_code, uint32_t popup_code,
                     common::ConsoleTarget target, FailureLog failure_log)
      : PopupHandlerBase(internal, notifier_code, popup_code), target_(std::move(target)), failure_log_(failure_log) {}

  int OnLinkClicked() override;

 private:
  common::ConsoleTarget target_;
  FailureLog failure_log_;
};

// Opens the product console on the event the popup is about.
class NotificationOpenerPopupHandler : public ConsoleLinkHandler {
 public:
  NotificationOpenerPopupHandler(INotificationsInternal* internal, uint32_t notifier_code, uint32_t popup_code,
                                 uint64_t event_id)
      : ConsoleLinkHandler(
            internal, notifier_code, popup_code, common::ConsoleTarget::Event(event_id),
            {u"NotificationOpenerPopupHandler::OnLinkClicked", u"OpenHalvornNotification failed err: "}) {}
};

// Opens the product console on an event named by text ("selectevent:" and the event id), for the
// popups of components that name their events so.
class EventLinkHandler : public ConsoleLinkHandler {
 public:
  EventLinkHandler(INotificationsInternal* internal, uint32_t notifier_code, uint32_t popup_code,
                   const std::u16string& event_id, const char16_t* function)
      : ConsoleLinkHandler(internal, notifier_code, popup_code,
                           common::ConsoleTarget::Arguments(u"selectevent:" + event_id),
                           {function, u"OpenHalvorn failed err: "}) {}
};
