/*
 * Derives every manual reading from one atomic elapsed-milliseconds counter, added to a fixed tick
 * start and a fixed system-time start. Without the manual flag it falls back to steady_clock and
 * the platform clock. The constructor fills the source record with function pointers that read
 * back through this Clock, so the product sees the same virtual time as the agent.
 */
#include "agent/clock.h"

namespace agent {
namespace {

constexpr int64_t k100nsPerMs = 10'000;
constexpr int64_t k100nsPerSecond = 10'000'000;

// context is the Clock stored by the constructor; these plain functions let the C-style record
// reach the member functions.
uint64_t ManualTick(void* context) { return static_cast<const Clock*>(context)->TickCount(); }
int64_t ManualSystemTime(void* context) { return static_cast<const Clock*>(context)->SystemTime100ns(); }

}  // namespace

int64_t UnixSecondsOf(const CivilTime& local, int32_t utc_offset_minutes) {
  using namespace std::chrono;
  // sys_days counts days since 1970-01-01; for example, 2026-12-10 09:00:00 at offset 60 becomes
  // 09:00 local seconds minus 3600, which is 08:00 UTC.
  const sys_days day =
      year{local.year} / month{static_cast<unsigned>(local.month)} / std::chrono::day{static_cast<unsigned>(local.day)};
  const int64_t local_seconds =
      duration_cast<seconds>(day.time_since_epoch()).count() + local.hour * 3600 + local.minute * 60 + local.second;
  return local_seconds - static_cast<int64_t>(utc_offset_minutes) * 60;
}

Clock::Clock(const ClockOptions& options)
    : manual_(options.manual),
      start_tick_ms_(options.start_tick_ms),
      start_system_100ns_(UnixSecondsOf(options.start_local, options.utc_offset_minutes) * k100nsPerSecond),
      real_start_(std::chrono::steady_clock::now()) {
  source_.context = this;
  source_.tick_count_ms = &ManualTick;
  source_.system_time_100ns = &ManualSystemTime;
  source_.utc_offset_minutes = options.utc_offset_minutes;
}

int64_t Clock::ElapsedMs() const {
  if (manual_) return elapsed_ms_.load();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - real_start_).count();
}

uint64_t Clock::TickCount() const {
  // With the default start of 3,600,000 and 250 ms elapsed, this answers 3,600,250.
  if (manual_) return start_tick_ms_ + static_cast<uint64_t>(elapsed_ms_.load());
  return platform::TickCount();
}

int64_t Clock::SystemTime100ns() const {
  if (manual_) return start_system_100ns_ + elapsed_ms_.load() * k100nsPerMs;
  return platform::SystemTime100ns();
}

void Clock::SetElapsedMs(int64_t elapsed_ms) {
  int64_t current = elapsed_ms_.load();
  // On failure compare_exchange_weak reloads current, so the loop retries only while the requested
  // time still exceeds the stored one. Concurrent callers therefore leave the largest value, and
  // spurious failures just retry.
  while (elapsed_ms > current && !elapsed_ms_.compare_exchange_weak(current, elapsed_ms)) {
  }
}

}  // namespace agent
