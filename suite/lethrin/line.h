#pragma once
// One line of the log file, UTF-8, fields separated by tabs:
//
//   2024-05-01T09:30:12.345<TAB>INFO<TAB>41873<TAB>CBrenwick::Init<TAB>1<TAB>  -> CBrenwick::Init()
//
// local time with milliseconds, level name, thread id, function, nesting depth, then the text indented
// by two spaces per nesting level. Line breaks inside the text become spaces, so one record is always
// one line.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace lethrin {

struct LineFields {
  std::string_view level_name;
  std::u16string_view function;
  int depth = 0;
  std::u16string_view text;
};

// "ERROR", "WARNING", "INFO", "DEBUG", or "LEVEL<n>" for a number of no known level.
std::string LevelName(uint32_t level);

std::string ComposeLine(const platform::LocalTime& time, uint64_t thread_id, const LineFields& fields);

}  // namespace lethrin
