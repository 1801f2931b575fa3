#pragma once
// The handlers of the firewall's popups.

#include <cstdint>
#include <functional>
#include <string>

#include "common/popup_handler_base.h"
#include "notifiers/network/firewall_alert_record.h"

namespace firewall {
inline constexpr uint32_t kNotifierCode = 5;
}  // namespace firewall

// A blocked connection: the link opens the console on the event.
class BlockHandler final : public ConsoleLinkHandler {
 public:
  static constexpr uint32_t kPopupCode = 38;
  BlockHandler(INotificationsInternal* internal, uint64_t event_id);
};

// A blocked port scan: the link opens the console on the event.
class PortscanHandler final : public ConsoleLinkHandler {
 public:
  static constexpr uint32_t kPopupCode = 37;
  PortscanHandler(INotificationsInternal* internal, uint64_t event_id);
};

// An alert question: the user's choice is handed to the decision callback once, when the popup has
// gone; the link opens the application's folder.
class ParanoidEventHandler final : public PopupHandlerBase {
 public:
  static constexpr uint32_t kConnectionPopupCode = 55;
  static constexpr uint32_t kApplicationPopupCode = 66;
  // Called with 2 (first button), 1 (second button) or 0 (no choice).
  using DecisionCallback = std::function<void(int32_t decision)>;

  ParanoidEventHandler(uint32_t popup_code, INotificationsInternal* internal, const firewall::AlertRecord& record,
                       DecisionCallback on_decision);
  // Drops a callback never called.
  ~ParanoidEventHandler() override = default;

  void Release() override;
  int OnButtonClicked(uint32_t button) override;
  int OnLinkClicked() override;

 private:
  int32_t decision_ = 0;
  std::u16string folder_;  // empty: nothing to open
  DecisionCallback on_decision_;
};
