/*
 * Writes each timeline entry either as an aligned text line or as one compact JSON object per
 * line, then a summary of leaks and faults. Log entries are dropped unless all lines were asked
 * for or their level field is ERROR or WARNING. Only the JSON summary carries the exit code.
 */
#include "agent/simulator/timeline_printer.h"

#include <algorithm>

#include "agent/text.h"

namespace agent {
namespace {

bool IsErrorOrWarning(const TimelineEntry& entry) {
  const auto level = entry.detail.fields.find("level");
  // A log entry without a level field counts as neither, so it is hidden unless all log lines are
  // shown.
  return level != entry.detail.fields.end() && (*level == "ERROR" || *level == "WARNING");
}

void PrintList(std::ostream& out, const std::string& heading, const std::vector<std::u16string>& items) {
  // Shows "none" in place of a zero count, as in "Leaks: none"; otherwise the count, then each
  // item indented on its own line.
  out << heading << ": " << (items.empty() ? "none" : std::to_string(items.size())) << '\n';
  for (const std::u16string& item : items) out << "  " << ToUtf8(item) << '\n';
}

nlohmann::json Texts(const std::vector<std::u16string>& items) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::u16string& item : items) list.push_back(ToUtf8(item));
  return list;
}

}  // namespace

void TimelinePrinter::Print(const TimelineEntry& entry) {
  if (entry.kind == TimelineKind::kLog && !all_log_lines_ && !IsErrorOrWarning(entry)) return;
  if (format_ == OutputFormat::kJsonLines) {
    nlohmann::json line = {{"time_ms", entry.time_ms},
                           {"time", ToUtf8(FormatAgentTime(entry.time_ms))},
                           {"kind", ToUtf8(TimelineKindName(entry.kind))},
                           {"text", ToUtf8(entry.text)},
                           {"fields", entry.detail.fields}};
    if (entry.detail.popup) line["popup"] = *entry.detail.popup;
    // The replace handler writes U+FFFD for invalid UTF-8 where dump would otherwise throw, so a
    // malformed log line cannot end the run.
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return;
  }
  std::string kind = ToUtf8(TimelineKindName(entry.kind));
  // Pads the kind name to at least 9 characters so that the texts line up; a longer name is kept
  // whole.
  kind.resize(std::max<size_t>(kind.size(), 9), ' ');
  out_ << ToUtf8(FormatAgentTime(entry.time_ms)) << "  " << kind << ToUtf8(entry.text) << '\n';
}

void TimelinePrinter::PrintSummary(const std::vector<std::u16string>& leaks, const std::vector<std::u16string>& faults,
                                   int exit_code) {
  if (format_ == OutputFormat::kJsonLines) {
    out_ << nlohmann::json{{"kind", "summary"},
                           {"leaks", Texts(leaks)},
                           {"faults", Texts(faults)},
                           {"exit_code", exit_code}}
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
         << '\n';
    return;
  }
  out_ << '\n';
  PrintList(out_, "Leaks", leaks);
  PrintList(out_, "Faults", faults);
}

}  // namespace agent
