/*
 * Records agent events under one mutex. Each entry gets the next sequence number and the clock's
 * elapsed time, and is then stored in a history that can be bounded. Per-kind counts and fault
 * texts live outside that history, so trimming never loses them. Every reader copies its answer
 * out while holding the lock.
 */
#include "agent/timeline.h"

#include <cstdio>

#include "agent/clock.h"

namespace agent {

// Both plug-in kinds share the label "plug-in", so the label alone does not tell them apart. A
// value outside the enum falls through to "?".
std::u16string_view TimelineKindName(TimelineKind kind) {
  switch (kind) {
    case TimelineKind::kLifecycle: return u"product";
    case TimelineKind::kNote: return u"note";
    case TimelineKind::kPopupShown: return u"shown";
    case TimelineKind::kPopupClosed: return u"closed";
    case TimelineKind::kUserAction: return u"user";
    case TimelineKind::kPopupResult: return u"result";
    case TimelineKind::kRegistryWrite: return u"registry";
    case TimelineKind::kStateDelivered: return u"state";
    case TimelineKind::kPluginGot: return u"plug-in";
    case TimelineKind::kPluginGivenBack: return u"plug-in";
    case TimelineKind::kComponentEvent: return u"event";
    case TimelineKind::kBusMessage: return u"bus";
    case TimelineKind::kLaunch: return u"launch";
    case TimelineKind::kWindow: return u"window";
    case TimelineKind::kSession: return u"session";
    case TimelineKind::kLog: return u"log";
    case TimelineKind::kFault: return u"FAULT";
  }
  return u"?";
}

void Timeline::Append(TimelineKind kind, std::u16string text, TimelineDetail detail) {
  common::MutexLock lock(mutex_);
  // The clock is read under the lock so that entries stay in time order across threads.
  TimelineEntry entry{++last_sequence_, clock_.ElapsedMs(), kind, std::move(text), std::move(detail)};
  // counts_ grows on demand to the kind's index, so a kind never appended has no slot and Count
  // answers 0 for it.
  const auto index = static_cast<size_t>(kind);
  if (counts_.size() <= index) counts_.resize(index + 1);
  ++counts_[index];
  // The text is copied before the entry is moved into the history, so a history limit never drops
  // a fault.
  if (kind == TimelineKind::kFault) faults_.push_back(entry.text);
  // The listener runs with the lock held and sees the entry before the history stores it, so an
  // Append from inside it would re-enter while mutex_ is held.
  if (listener_) listener_(entry);
  entries_.Add(std::move(entry));
}

void Timeline::SetHistoryLimit(size_t entries) {
  common::MutexLock lock(mutex_);
  entries_.SetLimit(entries);
}

void Timeline::SetListener(Listener listener) {
  common::MutexLock lock(mutex_);
  listener_ = std::move(listener);
}

std::vector<TimelineEntry> Timeline::Entries() const {
  common::MutexLock lock(mutex_);
  return entries_.All();
}

std::vector<TimelineEntry> Timeline::Entries(TimelineKind kind) const {
  common::MutexLock lock(mutex_);
  return entries_.Where([kind](const TimelineEntry& e) { return e.kind == kind; });
}

// Sequence numbers start at 1, so EntriesAfter(0) returns every kept entry, and passing an earlier
// LastSequence() returns only the entries made since then.
std::vector<TimelineEntry> Timeline::EntriesAfter(uint64_t sequence) const {
  common::MutexLock lock(mutex_);
  return entries_.Where([sequence](const TimelineEntry& e) { return e.sequence > sequence; });
}

size_t Timeline::Count(TimelineKind kind) const {
  common::MutexLock lock(mutex_);
  const auto index = static_cast<size_t>(kind);
  return index < counts_.size() ? counts_[index] : 0;
}

uint64_t Timeline::LastSequence() const {
  common::MutexLock lock(mutex_);
  return last_sequence_;
}

std::vector<std::u16string> Timeline::Faults() const {
  common::MutexLock lock(mutex_);
  return faults_;
}

// Negative times clamp to zero, and hours do not wrap at 24: 62345 gives "00:01:02.345", and
// 90000000 gives "25:00:00.000".
std::u16string FormatAgentTime(int64_t time_ms) {
  const int64_t ms = time_ms < 0 ? 0 : time_ms;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3'600'000),
                static_cast<long long>(ms / 60'000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  // The text is ASCII, so each char widens to exactly one UTF-16 unit.
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace agent
