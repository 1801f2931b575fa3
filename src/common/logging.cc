/*
 * Turns every writer's call into one line, written through a BindingUse opened for that line
 * alone. Printf passes its arguments straight on. logger_stream gathers text and decimal numbers
 * and writes them when it is destroyed. tracer writes a debug entry line when made and an exit
 * line with the elapsed milliseconds when destroyed.
 */
#include "common/logging.h"

#include <cstdarg>

#include "common/log_binding.h"
#include "common/text_utils.h"
#include "platform/clock.h"

namespace logging {
namespace {

// Every line, whatever its writer, binds for itself: a line is never lost because no other use of
// the binding happens to be open at that moment.
void WriteV(uint16_t nesting, uint32_t level, const char16_t* function, const char16_t* format, va_list args) {
  const BindingUse use;
  use.Write(nesting, level, function, format, args);
}

void Write(uint16_t nesting, uint32_t level, const char16_t* function, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(nesting, level, function, format, args);
  va_end(args);
}

}  // namespace

void Printf(uint32_t level, const char16_t* function, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(kNestingNone, level, function, format, args);
  va_end(args);
}

// The temporary stream is destroyed at the end of this statement, and that is when the line is
// written.
void LogError(std::u16string_view function, std::u16string_view text) { logger_stream(kLevelError, function) << text; }

void LogError(std::u16string_view function, std::u16string_view text, uint32_t code) {
  logger_stream(kLevelError, function) << text << code;
}

logger_stream::logger_stream(uint32_t level, std::u16string_view function) : level_(level), function_(function) {}

// The collected text goes in as the argument of "%s", so a '%' in it is printed as written and is
// not read as a format.
logger_stream::~logger_stream() { Write(kNestingNone, level_, function_.c_str(), u"%s", text_.c_str()); }

logger_stream& logger_stream::operator<<(std::u16string_view text) {
  text_.append(text);
  return *this;
}

logger_stream& logger_stream::operator<<(int64_t value) { return *this << common::ToDecimal(value); }

logger_stream& logger_stream::operator<<(uint64_t value) { return *this << common::ToDecimal(value); }

tracer::tracer(const char16_t* name) : start_ms_(platform::TickCount()), name_(name != nullptr ? name : u"") {
  size_t length = 0;
  // At most kMaxDecoratedName - 2 = 258 characters are copied, which leaves indexes up to 260 for
  // "()" and the terminator; u"A::B" becomes u"A::B()".
  while (length < kMaxDecoratedName - 2 && name_[length] != u'\0') {
    decorated_[length] = name_[length];
    ++length;
  }
  decorated_[length] = u'(';
  decorated_[length + 1] = u')';
  decorated_[length + 2] = u'\0';
  Write(kNestingEnter, kLevelDebug, name_, u"-> %s", decorated_);
}

tracer::~tracer() {
  // Ticks since construction, narrowed to int for the "%d" argument.
  const auto elapsed = static_cast<int>(platform::TickCount() - start_ms_);
  Write(kNestingLeave, kLevelDebug, name_, u"<- %s [%d]", decorated_, elapsed);
}

}  // namespace logging
