#pragma once
// One ordered, thread-safe record of everything that happened while the agent ran: what the user saw
// and did, what the product reported, logged, wrote and started, and what went wrong. Tests read it;
// the simulator prints it as it grows, as text or as JSON lines.
//
// Each entry has a readable text and, for tools, the popup it is about ("#N", the number the
// controller gave the popup) and its fields as a JSON object.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/history.h"
#include "common/mutex.h"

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
  kBusMessage,      // a message posted on the bus to the product, or a reply it sent
  kLaunch,          // a program the product started, or failed to start
  kWindow,          // a window of another program the product showed or brought to the foreground
  kSession,         // the agent's session, the session at the console or the input desktop changed
  kLog,             // a line the product logged
  kFault,           // a misuse of a host service by the product
};

std::u16string_view TimelineKindName(TimelineKind kind);

// What an entry says besides its text.
struct TimelineDetail {
  std::optional<size_t> popup;  // the popup's number
  nlohmann::json fields = nlohmann::json::object();
};

struct TimelineEntry {
  uint64_t sequence = 0;  // from 1, in the order entries were made
  int64_t time_ms = 0;    // agent time (ms since the agent started)
  TimelineKind kind = TimelineKind::kNote;
  std::u16string text;
  TimelineDetail detail;
};

class Timeline {
 public:
  // Called with each new entry, in order, under the timeline's lock: it must not append.
  using Listener = std::function<void(const TimelineEntry&)>;

  explicit Timeline(const Clock& clock) : clock_(clock) {}
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;

  // Records `text` at the current agent time.
  void Append(TimelineKind kind, std::u16string text, TimelineDetail detail = {}) EXCLUDES(mutex_);

  // Keeps at most the `entries` newest entries (all by default); faults and counts are always kept.
  void SetHistoryLimit(size_t entries) EXCLUDES(mutex_);
  void SetListener(Listener listener) EXCLUDES(mutex_);

  // The entries kept, oldest first; of one kind; made after entry `sequence`.
  std::vector<TimelineEntry> Entries() const EXCLUDES(mutex_);
  std::vector<TimelineEntry> Entries(TimelineKind kind) const EXCLUDES(mutex_);
  std::vector<TimelineEntry> EntriesAfter(uint64_t sequence) const EXCLUDES(mutex_);
  // Entries of `kind` made so far, kept or not.
  size_t Count(TimelineKind kind) const EXCLUDES(mutex_);
  // The sequence number of the newest entry (0 before the first).
  uint64_t LastSequence() const EXCLUDES(mutex_);
  // Every fault's text, in order.
  std::vector<std::u16string> Faults() const EXCLUDES(mutex_);

 private:
  const Clock& clock_;
  mutable common::Mutex mutex_;
  History<TimelineEntry> entries_ GUARDED_BY(mutex_);
  uint64_t last_sequence_ GUARDED_BY(mutex_) = 0;
  std::vector<size_t> counts_ GUARDED_BY(mutex_);
  std::vector<std::u16string> faults_ GUARDED_BY(mutex_);
  Listener listener_ GUARDED_BY(mutex_);
};

// "00:01:02.345" for 62345 ms.
std::u16string FormatAgentTime(int64_t time_ms);

}  // namespace agent
