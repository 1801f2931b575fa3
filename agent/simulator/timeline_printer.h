#pragma once
// The simulator's output: each timeline entry as it is made, as a readable line or as one JSON
// object per line, then the leaks and faults.

#include <ostream>
#include <string>
#include <vector>

#include "agent/timeline.h"

namespace agent {

enum class OutputFormat { kText, kJsonLines };

class TimelinePrinter {
 public:
  // Log lines are printed when they are errors or warnings, or all of them when `all_log_lines`.
  TimelinePrinter(std::ostream& out, OutputFormat format, bool all_log_lines)
      : out_(out), format_(format), all_log_lines_(all_log_lines) {}

  void Print(const TimelineEntry& entry);
  // The leaks and faults after the timeline, and the run's exit code in the JSON form.
  void PrintSummary(const std::vector<std::u16string>& leaks, const std::vector<std::u16string>& faults, int exit_code);

 private:
  std::ostream& out_;
  OutputFormat format_;
  bool all_log_lines_;
};

}  // namespace agent
