#pragma once
// The module-wide binding to the logging library. Every writer acquires a use for each line and
// releases it afterwards; the table is built when the first use begins and destroyed when the last
// ends, so the library's own set-up runs around each isolated line.

#include <cstdarg>
#include <cstdint>

#include "common/log_abi.h"
#include "platform/library.h"

namespace logging {

// The library's entry points, resolved by name; each may be missing.
class CLogDLL {
 public:
  CLogDLL();
  CLogDLL(const CLogDLL&) = delete;
  CLogDLL& operator=(const CLogDLL&) = delete;
  ~CLogDLL();

  uint32_t Write(uint16_t nesting, uint32_t level, const char16_t* function, const char16_t* format,
                 va_list args) const;

 private:
  platform::Library library_;
  void* entries_[17] = {};  // in the order of kEntryNames
  LogWriteFn write_;
};

// One use of the binding, held for the duration of one line.
class BindingUse {
 public:
  BindingUse();
  BindingUse(const BindingUse&) = delete;
  BindingUse& operator=(const BindingUse&) = delete;
  ~BindingUse();

  const CLogDLL& table() const { return *table_; }

 private:
  CLogDLL* table_;
};

}  // namespace logging
