#include "agent/clock_source.h"

#include <atomic>
#include <stdexcept>

#include "platform/export.h"

namespace {

// The exported function below shares the struct's name; this alias keeps the type nameable.
using ClockSourceRecord = BrenwickClockSource;

std::atomic<const ClockSourceRecord*> g_installed{nullptr};

}  // namespace

namespace agent {

ClockSourceInstallation::ClockSourceInstallation(const ClockSourceRecord* source) {
  const ClockSourceRecord* expected = nullptr;
  if (!g_installed.compare_exchange_strong(expected, source)) {
    throw std::logic_error("another agent's manual clock is installed: one manual agent at a time");
  }
}

ClockSourceInstallation::~ClockSourceInstallation() { g_installed.store(nullptr); }

}  // namespace agent

BRENWICK_EXPORT_C const ClockSourceRecord* BrenwickClockSource() { return g_installed.load(); }
