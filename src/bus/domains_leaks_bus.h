#pragma once
// The private bus of data-breach alerts, "rift_alert": the notifier creates and keeps it; the end of
// an alert is told on it. Any thread may call.

#include <string>

#include "bus/bus_definition.h"

namespace dmns_leaks {

class DomainsLeaksBus {
 public:
  static constexpr const char* kName = "rift_alert";

  // "\\.\PIPE\local\msgbus\qvagent_rift_alert_" and the user's SID (nothing after the prefix when
  // the SID cannot be read); worked out once per process, on first use.
  static const std::string& PipeName();
  // The bus: its one channel "rift_alert", served on the pipe with the binding flags 3.
  static msgbus::bus_definition Definition();
  // Posts "module" "rift_alert", "method" "expired" on the bus's channel; true only when the post
  // succeeded. Failures are logged.
  static bool NotifyAlertExpired();
};

}  // namespace dmns_leaks
