#pragma once
// One ordered, thread-safe record of everything that happened while the agent ran: what the user saw
// and did, what the product reported and wrote, and what went wrong. Tests read it; the simulator
// prints it. Other parts (launch records, log lines read back) append through the same API.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace agent {

class Clock;

enum class TimelineKind {
  kLifecycle,       // product loaded, created, initialised, started, stopped, released
  kNote,            // a scenario's note or a remark of the agent
  kPopupShown,      // title, text, buttons, icon, link caption, time-out
  kPopupClosed,     // and why
  kUserAction,      // a click, hover or expiry acted on a popup
  kPopupResult,     // a report reaching the popup-result sink
  kRegistryWrite,   // a save through the registry operations
  kStateDelivered,  // a product state delivery to observers
  kPluginGot,
  kPluginGivenBack,
  kComponentEvent,  // a suite component's event delivered to the product
  kLaunch,  // a program started by the product
  kLog,     // a line the product logged
  kFault,   // a misuse of a host service by the product
};

std::u16string_view TimelineKindName(TimelineKind kind);

struct TimelineEntry {
  int64_t time_ms = 0;  // agent time (ms since the agent started)
  TimelineKind kind = TimelineKind::kNote;
  std::u16string text;
};

class Timeline {
 public:
  explicit Timeline(const Clock& clock) : clock_(clock) {}
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;

  // Records `text` at the current agent time.
  void Append(TimelineKind kind, std::u16string text);
  // Records `text` at `time_ms`, after every entry at or before that time (log lines read back).
  void AppendAt(int64_t time_ms, TimelineKind kind, std::u16string text);

  std::vector<TimelineEntry> Entries() const;
  std::vector<TimelineEntry> Entries(TimelineKind kind) const;
  size_t Count(TimelineKind kind) const;

 private:
  const Clock& clock_;
  mutable std::mutex mutex_;  // guards entries_
  std::vector<TimelineEntry> entries_;
};

// "00:01:02.345" for 62345 ms.
std::u16string FormatAgentTime(int64_t time_ms);

}  // namespace agent
