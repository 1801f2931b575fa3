#pragma once
// The process's one clock. Production reads the real clock; a host process (the substitute agent,
// tests, the simulator) may install its own source, which every module of the process then reads.

#include <cstdint>

namespace platform {

// Milliseconds of a monotonic counter with an arbitrary start (the system tick count, which advances in
// steps of the system's tick: a few milliseconds).
uint64_t TickCount();

// Wall-clock time in 100-nanosecond units since 1970-01-01 UTC.
int64_t SystemTime100ns();

struct LocalTime {
  int year;
  int month;        // 1..12
  int day;          // 1..31
  int day_of_week;  // 0 Sunday .. 6 Saturday
  int hour;
  int minute;
  int second;
  int millisecond;
};
LocalTime LocalNow();

// Blocks the calling thread (spin-lock back-off and similar; never used to wait for an event).
void SleepMs(uint32_t milliseconds);

}  // namespace platform

// What a host installs to drive the clock. Plain C so that every module of the process agrees on it.
extern "C" {
struct BrenwickClockSource {
  void* context;
  uint64_t (*tick_count_ms)(void* context);
  int64_t (*system_time_100ns)(void* context);
  int32_t utc_offset_minutes;  // local time = system time + offset
};
// A host that drives the clock exports this function; it answers the source in force or null for the
// real clock.
using BrenwickClockSourceFn = const BrenwickClockSource* (*)();
inline constexpr const char* kBrenwickClockSourceSymbol = "BrenwickClockSource";
}
