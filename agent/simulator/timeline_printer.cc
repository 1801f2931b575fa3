#include "agent/simulator/timeline_printer.h"

#include "agent/text.h"

namespace agent {

void PrintTimeline(std::ostream& out, const std::vector<TimelineEntry>& entries, bool with_log) {
  for (const TimelineEntry& entry : entries) {
    if (entry.kind == TimelineKind::kLog && !with_log) continue;
    std::string kind = ToUtf8(TimelineKindName(entry.kind));
    kind.resize(std::max<size_t>(kind.size(), 9), ' ');
    out << ToUtf8(FormatAgentTime(entry.time_ms)) << "  " << kind << ToUtf8(entry.text) << '\n';
  }
}

void PrintList(std::ostream& out, const std::string& heading, const std::vector<std::u16string>& items) {
  out << heading << ": " << (items.empty() ? "none" : std::to_string(items.size())) << '\n';
  for (const std::u16string& item : items) out << "  " << ToUtf8(item) << '\n';
}

}  // namespace agent
