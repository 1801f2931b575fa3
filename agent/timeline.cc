#include "agent/timeline.h"

#include <algorithm>
#include <cstdio>

#include "agent/clock.h"

namespace agent {

std::u16string_view TimelineKindName(TimelineKind kind) {
  switch (kind) {
    case TimelineKind::kLifecycle:
      return u"product";
    case TimelineKind::kNote:
      return u"note";
    case TimelineKind::kPopupShown:
      return u"shown";
    case TimelineKind::kPopupClosed:
      return u"closed";
    case TimelineKind::kUserAction:
      return u"user";
    case TimelineKind::kPopupResult:
      return u"result";
    case TimelineKind::kRegistryWrite:
      return u"registry";
    case TimelineKind::kStateDelivered:
      return u"state";
    case TimelineKind::kPluginGot:
      return u"plug-in";
    case TimelineKind::kPluginGivenBack:
      return u"plug-in";
    case TimelineKind::kComponentEvent:
      return u"event";
    case TimelineKind::kLaunch:
      return u"launch";
    case TimelineKind::kLog:
      return u"log";
    case TimelineKind::kFault:
      return u"FAULT";
  }
  return u"?";
}

void Timeline::Append(TimelineKind kind, std::u16string text) {
  std::lock_guard lock(mutex_);
  // Read the clock under the lock so that entries stay in time order across threads.
  entries_.push_back({clock_.ElapsedMs(), kind, std::move(text)});
}

void Timeline::AppendAt(int64_t time_ms, TimelineKind kind, std::u16string text) {
  std::lock_guard lock(mutex_);
  const auto after = std::upper_bound(entries_.begin(), entries_.end(), time_ms,
                                      [](int64_t t, const TimelineEntry& e) { return t < e.time_ms; });
  entries_.insert(after, {time_ms, kind, std::move(text)});
}

std::vector<TimelineEntry> Timeline::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<TimelineEntry> Timeline::Entries(TimelineKind kind) const {
  std::lock_guard lock(mutex_);
  std::vector<TimelineEntry> out;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
               [kind](const TimelineEntry& e) { return e.kind == kind; });
  return out;
}

size_t Timeline::Count(TimelineKind kind) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [kind](const TimelineEntry& e) { return e.kind == kind; }));
}

std::u16string FormatAgentTime(int64_t time_ms) {
  const int64_t ms = time_ms < 0 ? 0 : time_ms;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3'600'000),
                static_cast<long long>(ms / 60'000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace agent
