#pragma once
// The contract between the hub and its notifiers.

#include <cstdint>
#include <string>

#include "host/elevated.h"
#include "host/popup_controller.h"
#include "host/product_info.h"
#include "host/qv_base.h"

class IServMain;

// How a notifier asks for a popup to be shown while the user must not be disturbed (a profile is
// active or an application runs full screen).
enum ShowMode : uint32_t {
  kShowPostponeWhileBusy = 0,  // queued and shown when the user is free again
  kShowDiscardWhileBusy = 1,   // closed
  kShowForce = 2,              // shown anyway (any value other than 0 and 1 means this)
};

// What ShowNotification did with the popup.
enum ShowResult : uint32_t {
  kShowPostponed = 0,
  kShowDiscarded = 1,
  kShowShown = 2,
};

// Popup results reported through ReportPopupResult; any other value is "unknown" and is not sent.
enum PopupResult : uint32_t {
  kPopupResultUnknown = 0,
  kPopupResultClosed = 1,
  kPopupResultExpired = 2,
  kPopupResultInteracted = 3,
};

// What the hub offers its notifiers. Every operation may be called from any thread between the
// notifier's Init and the return of its UnInit, popup handlers' callbacks included; none calls back
// into the notifier, and none waits for a callback.
class INotificationsInternal {
 public:
  // Never null after the hub's Init.
  virtual popup::PopupController* GetPopupController() = 0;
  // Shows, postpones or closes the popup; the caller keeps its own reference in every case.
  // Must not be called while holding a lock the hub's observer callbacks or drain task could wait for.
  virtual uint32_t ShowNotification(popup::Handle* handle, uint32_t mode) = 0;
  // Reports a PopupResult for the notifier's codes; 31 when nothing was sent.
  virtual uint32_t ReportPopupResult(uint32_t notifier_code, uint32_t popup_code, const uint32_t* result) = 0;
  virtual IServPlugin* GetElevatedOperationsClient() = 0;
  virtual IProductInfoUI* GetProductInfo() = 0;
  // The localised string `id` with product placeholders expanded; empty when there is none.
  virtual std::u16string LoadString(uint32_t id) = 0;
  // True when the request reached the registry operations client (its own result is only logged).
  virtual bool SaveRegKey(const RegValueRecord* record) = 0;
  virtual bool SaveRegKeyAsync(const RegValueRecord* record) = 0;

 protected:
  ~INotificationsInternal() = default;
};

// A notifier. The hub calls Init once; UnInit once, only when Init succeeded; then deletes it, all on
// the host's threads. When UnInit returns, no callback of the notifier (component events, popup
// callbacks that reach it, timers, work items) runs or will start: it unregisters, cancels and waits
// for what could still call it before it clears the state those callbacks read.
class INotificationsPlg {
 public:
  // 0 when the notifier runs. Both pointers stay valid until UnInit returns.
  virtual uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) = 0;
  virtual uint32_t UnInit() = 0;
  virtual ~INotificationsPlg() = default;
};
