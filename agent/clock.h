#pragma once
// The agent's clock: virtual time that only moves when the agent's driver advances it (manual), or
// the real clock. A manual clock is also what the product reads through the platform clock, because
// the agent library exports the clock source hook (see clock_source.h).

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace agent {

// A local calendar time.
struct CivilTime {
  int year = 2026;
  int month = 12;
  int day = 10;
  int hour = 9;
  int minute = 0;
  int second = 0;
};

struct ClockOptions {
  bool manual = true;
  // Local time at the agent's start (manual clock only).
  CivilTime start_local;
  // Local time = UTC + this offset (manual clock only).
  int32_t utc_offset_minutes = 60;
  // The tick count at the agent's start: an hour after "boot", so that tick arithmetic near zero in
  // the product is not hidden by a zero start.
  uint64_t start_tick_ms = 3'600'000;
};

// Thread-safe. Elapsed time is what the timeline shows and what the agent's timers are due in.
class Clock {
 public:
  explicit Clock(const ClockOptions& options);
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  bool manual() const { return manual_; }

  // Milliseconds since the agent started.
  int64_t ElapsedMs() const;
  // Monotonic milliseconds, as platform::TickCount answers them.
  uint64_t TickCount() const;
  // 100-nanosecond units since 1970-01-01 UTC.
  int64_t SystemTime100ns() const;
  int32_t utc_offset_minutes() const { return source_.utc_offset_minutes; }

  // Manual clock only: moves time forward to `elapsed_ms` (never back; earlier values are ignored).
  void SetElapsedMs(int64_t elapsed_ms);

  // The source the product reads while this clock is installed (manual clock only).
  const BrenwickClockSource* source() const { return &source_; }

 private:
  const bool manual_;
  const uint64_t start_tick_ms_;
  const int64_t start_system_100ns_;
  const std::chrono::steady_clock::time_point real_start_;
  std::atomic<int64_t> elapsed_ms_{0};  // manual clock only
  BrenwickClockSource source_{};
};

// Seconds since 1970-01-01 UTC of `local` at `utc_offset_minutes`.
int64_t UnixSecondsOf(const CivilTime& local, int32_t utc_offset_minutes);

}  // namespace agent
