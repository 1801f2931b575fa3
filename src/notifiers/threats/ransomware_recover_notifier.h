#pragma once
// Reports the outcome of the suite's ransomware remediation: each pack of files it restored after an
// attack, and each encryption key it restored.

#include <cstdint>
#include <memory>
#include <span>

#include "common/observer_subscription.h"
#include "common/plugin_holder.h"
#include "components/ransomware_recover.h"
#include "hub/notifications.h"
#include "notifiers/threats/ransomware_recover_popups.h"

class RansomwareRecoverNotifier;

// The notifier's observers on the component's two interfaces: each forwards its events.
class RansomwareRecoverAlertsObserver final : public rwr::ialerts_observer {
 public:
  explicit RansomwareRecoverAlertsObserver(RansomwareRecoverNotifier& notifier) : notifier_(notifier) {}
  void on_restored(const rwr::restored_alert* alert) override;

 private:
  RansomwareRecoverNotifier& notifier_;
};

class SecureEFSObserver final : public rwr::isecure_efs_observer {
 public:
  explicit SecureEFSObserver(RansomwareRecoverNotifier& notifier) : notifier_(notifier) {}
  void reserved1() override {}
  void on_key_restored() override;

 private:
  RansomwareRecoverNotifier& notifier_;
};

class RansomwareRecoverNotifier final : public INotificationsPlg {
 public:
  RansomwareRecoverNotifier() = default;
  ~RansomwareRecoverNotifier() override = default;

  // Every popup the notifier shows (what its strings are checked against).
  static std::span<const popup::Popup> Popups() { return RansomwareRecoverPopups::Popups(); }

  // Without the key events the alerts still run: a component without them starts all the same.
  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  // Removes both observers (no event arrives once that returns), gives back the component, destroys
  // the observers and the popups.
  uint32_t UnInit() override;

  // On the component's threads.
  void ProcessRestoredAlert(const rwr::restored_alert& alert);
  void ProcessSecureEFSEvent();

 private:
  // Set by Init before the observers are registered; destroyed by UnInit once they are removed.
  std::unique_ptr<RansomwareRecoverPopups> popups_;
  qv::framework::plugin_holder<rwr::iclient> component_;
  std::unique_ptr<RansomwareRecoverAlertsObserver> alerts_observer_;
  std::unique_ptr<SecureEFSObserver> efs_observer_;
  qv::framework::observer_subscription<rwr::ialerts, rwr::ialerts_observer> alerts_;
  qv::framework::observer_subscription<rwr::isecure_efs_events, rwr::isecure_efs_observer> efs_;
};
