#include "platform/clock.h"

#include <dlfcn.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// The host's source is looked up once; the host answers the source in force on every call, so a
// test may install and remove its clock while modules stay loaded.
const BrenwickClockSource* HostSource() {
  static const auto hook =
      reinterpret_cast<BrenwickClockSourceFn>(dlsym(RTLD_DEFAULT, kBrenwickClockSourceSymbol));
  return hook != nullptr ? hook() : nullptr;
}

}  // namespace

uint64_t TickCount() {
  if (const auto* source = HostSource()) return source->tick_count_ms(source->context);
  // The system's tick, as Windows' tick count is: a few milliseconds of resolution, read without
  // the cost of the precise clock (every traced call reads it twice).
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int64_t SystemTime100ns() {
  if (const auto* source = HostSource()) return source->system_time_100ns(source->context);
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

LocalTime LocalNow() {
  const int64_t units = SystemTime100ns();
  int64_t offset_seconds = 0;
  time_t seconds = static_cast<time_t>(units / 10000000);
  tm parts{};
  if (const auto* source = HostSource()) {
    offset_seconds = static_cast<int64_t>(source->utc_offset_minutes) * 60;
    const time_t local = seconds + static_cast<time_t>(offset_seconds);
    gmtime_r(&local, &parts);
  } else {
    localtime_r(&seconds, &parts);
  }
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec,  static_cast<int>(units / 10000 % 1000)};
}

void SleepMs(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform
