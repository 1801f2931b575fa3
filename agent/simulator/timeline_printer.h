#pragma once
// The simulator's readable output.

#include <ostream>
#include <string>
#include <vector>

#include "agent/timeline.h"

namespace agent {

// One line per entry: agent time, kind, text. Log lines only when `with_log`.
void PrintTimeline(std::ostream& out, const std::vector<TimelineEntry>& entries, bool with_log);
// A heading and one line per item, or "none".
void PrintList(std::ostream& out, const std::string& heading, const std::vector<std::u16string>& items);

}  // namespace agent
