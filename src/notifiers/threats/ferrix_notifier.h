#pragma once
// Warns the user when the protected-files feature stopped an application from changing a protected
// file: one popup per application, on its first attempt. From the popup the user opens the console
// on that application.

#include <cstdint>
#include <memory>
#include <span>

#include "common/observer_subscription.h"
#include "common/plugin_holder.h"
#include "components/ferrix.h"
#include "hub/notifications.h"
#include "notifiers/threats/ferrix_popups.h"

class FerrixNotifier;

// The notifier's observer on the component: forwards each blocked attempt.
class FerrixAppsObserver final : public ferrix::iapplications_observer {
 public:
  explicit FerrixAppsObserver(FerrixNotifier& notifier) : notifier_(notifier) {}

  void reserved1() override {}
  void reserved2() override {}
  void reserved3() override {}
  void on_application_blocked(const char16_t* application, const char16_t* accessed, bool first) override;

 private:
  FerrixNotifier& notifier_;
};

class FerrixNotifier final : public INotificationsPlg {
 public:
  FerrixNotifier() = default;
  ~FerrixNotifier() override = default;

  // Every popup the notifier shows (what its strings are checked against).
  static std::span<const popup::Popup> Popups() { return FerrixPopups::Popups(); }

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  // Removes the observer (no event arrives once that returns), gives back the component, destroys the
  // observer and the popups.
  uint32_t UnInit() override;

  // A blocked attempt, on the component's threads: the first attempt of an application is shown.
  void ProcessAppBlocked(const char16_t* application, const char16_t* accessed, bool first);

 private:
  // Set by Init before the observer is registered; destroyed by UnInit once it is removed.
  std::unique_ptr<FerrixPopups> popups_;
  qv::framework::plugin_holder<ferrix::iclient> component_;
  std::unique_ptr<FerrixAppsObserver> observer_;
  qv::framework::observer_subscription<ferrix::iapplications, ferrix::iapplications_observer> subscription_;
};
