/*
 * Builds the text of one log line. LevelName names a level, and ComposeLine joins the timestamp,
 * level, thread and function with tabs, then indents the message by its depth.
 */
#include "line.h"

#include <algorithm>

#include <spdlog/fmt/fmt.h>

#include "common/log_abi.h"
#include "platform/text.h"

namespace lethrin {

std::string LevelName(uint32_t level) {
  switch (level) {
    case logging::kLevelError:
      return "ERROR";
    case logging::kLevelWarning:
      return "WARNING";
    case logging::kLevelInfo:
      return "INFO";
    case logging::kLevelDebug:
      return "DEBUG";
    default:
      // Unnamed levels keep their number: 7 gives "LEVEL7".
      return fmt::format("LEVEL{}", level);
  }
}

std::string ComposeLine(const platform::LocalTime& time, uint64_t thread_id, const LineFields& fields) {
  std::string text = platform::Utf16ToUtf8(fields.text);
  // Line breaks become spaces so that one record stays one line. In UTF-8 these bytes never occur
  // inside a multi-byte character.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  // The empty string, padded to depth*2, indents the text: depth 3 gives six spaces after the
  // depth field.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}\t{}\t{}\t{}\t{}\t{:{}}{}", time.year, time.month,
                     time.day, time.hour, time.minute, time.second, time.millisecond, fields.level_name, thread_id,
                     platform::Utf16ToUtf8(fields.function), fields.depth, "", fields.depth * 2, text);
}

}  // namespace lethrin
