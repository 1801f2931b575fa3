/*
 * Gives the platform's clock readings from a time source the host exports when there is one, else
 * from the system. Ticks, UTC time and local time all consult the same lookup on each call, and
 * times move between FILETIME and 100 ns units counted from 1970.
 */
#include "platform/clock.h"

#include <windows.h>

#include "platform/win32/host_export.h"

namespace platform {
namespace {

// 100-nanosecond units from 1601-01-01 (the system's epoch) to 1970-01-01.
constexpr int64_t kUnitsFrom1601To1970 = 116444736000000000;

// The host's source is looked up once; the host answers the source in force on every call.
const BrenwickClockSource* HostSource() {
  // The export is resolved once on first use, but the function it names is called every time, so
  // the host can change the source it returns.
  static const auto hook = win32::HostExport<BrenwickClockSourceFn>(kBrenwickClockSourceSymbol);
  return hook != nullptr ? hook() : nullptr;
}

int64_t UnitsSince1970(const FILETIME& time) {
  const int64_t units = static_cast<int64_t>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
  return units - kUnitsFrom1601To1970;
}

FILETIME FileTimeOf(int64_t units_since_1970) {
  const auto units = static_cast<uint64_t>(units_since_1970 + kUnitsFrom1601To1970);
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

}  // namespace

uint64_t TickCount() {
  if (const auto* source = HostSource()) return source->tick_count_ms(source->context);
  return GetTickCount64();
}

int64_t SystemTime100ns() {
  if (const auto* source = HostSource()) return source->system_time_100ns(source->context);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return UnitsSince1970(now);
}

LocalTime LocalNow() {
  SYSTEMTIME parts{};
  if (const auto* source = HostSource()) {
    // Minutes to 100 ns units: 60 seconds times 10,000,000 units per second, so an offset of 60
    // minutes gives 36,000,000,000.
    const int64_t offset = static_cast<int64_t>(source->utc_offset_minutes) * 60 * 10000000;
    const FILETIME local = FileTimeOf(source->system_time_100ns(source->context) + offset);
    FileTimeToSystemTime(&local, &parts);
  } else {
    GetLocalTime(&parts);
  }
  return LocalTime{parts.wYear, parts.wMonth,  parts.wDay,    parts.wDayOfWeek,
                   parts.wHour, parts.wMinute, parts.wSecond, parts.wMilliseconds};
}

void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace platform
