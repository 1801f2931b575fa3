#pragma once
// Diagnostics through the suite's logging library, bound at run time by name. Without the library
// every writer returns quietly.
//
//   const logging::tracer trace(u"CBrenwick::Init");          // "-> CBrenwick::Init()" ... "<- ... [ms]"
//   logging::Printf(logging::kLevelError, u"CBrenwick::Init", u"No evt queue");
//   logging::logger_stream(logging::kLevelInfo, u"CBrenwick::OnStateChanged") << u"Profile acitve: " << 1;
//   logging::LogError(u"CVyxNotifier::Init", u"Failed to get IFyrStatisticsClient: ", code);

#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_abi.h"

namespace logging {

// One printf-style line (format: see common/wformat.h). Safe from any thread.
void Printf(uint32_t level, const char16_t* function, const char16_t* format, ...);

// An error line: `text` as written, or followed by `code` in decimal. Every failure the product logs
// goes through one of these, so that an error line always reads "<function>: <text><code>".
void LogError(std::u16string_view function, std::u16string_view text);
void LogError(std::u16string_view function, std::u16string_view text, uint32_t code);

// Collects one line and writes it when it goes out of scope.
class logger_stream {
 public:
  logger_stream(uint32_t level, std::u16string_view function);
  logger_stream(const logger_stream&) = delete;
  logger_stream& operator=(const logger_stream&) = delete;
  ~logger_stream();

  logger_stream& operator<<(std::u16string_view text);
  logger_stream& operator<<(const char16_t* text) { return *this << std::u16string_view(text ? text : u""); }
  logger_stream& operator<<(const std::u16string& text) { return *this << std::u16string_view(text); }
  logger_stream& operator<<(bool value) { return *this << static_cast<int64_t>(value ? 1 : 0); }
  logger_stream& operator<<(int64_t value);
  logger_stream& operator<<(uint64_t value);
  logger_stream& operator<<(int32_t value) { return *this << static_cast<int64_t>(value); }
  logger_stream& operator<<(uint32_t value) { return *this << static_cast<uint64_t>(value); }

 private:
  uint32_t level_;
  std::u16string function_;
  std::u16string text_;
};

// Writes the entry line of an operation when made and its exit line, with the elapsed milliseconds,
// when it goes out of scope (also by an exception). `name` (the operation's class-qualified name, a
// string that outlives the tracer) is kept by pointer; a traced call allocates nothing.
class tracer {
 public:
  static constexpr size_t kMaxDecoratedName = 260;

  explicit tracer(const char16_t* name);
  tracer(const tracer&) = delete;
  tracer& operator=(const tracer&) = delete;
  ~tracer();

 private:
  uint64_t start_ms_;
  const char16_t* name_;
  char16_t decorated_[kMaxDecoratedName + 1];  // name + "()", at most 260 characters
};

}  // namespace logging
