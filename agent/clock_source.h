#pragma once
// Installs a manual clock as the process's clock source: the agent library exports the C function
// named by kBrenwickClockSourceSymbol (defined in clock_source.cc only, because its name hides the
// struct's), and every module's platform clock asks it for the source in
// force. One source at a time: tests create one agent per test.

#include "platform/clock.h"

namespace agent {

// Holds the installation for its lifetime. Throws std::logic_error when another source is installed.
class ClockSourceInstallation {
 public:
  explicit ClockSourceInstallation(const BrenwickClockSource* source);
  ~ClockSourceInstallation();
  ClockSourceInstallation(const ClockSourceInstallation&) = delete;
  ClockSourceInstallation& operator=(const ClockSourceInstallation&) = delete;
};

}  // namespace agent
