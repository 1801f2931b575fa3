#pragma once
// The module-wide binding to the logging library. Every writer acquires a use for each line and
// releases it afterwards. What the library sees follows the uses: "LogInit" when the first use
// begins, "LogDeinit", "LogUninitDeskMetrics" and "LogRemoveModule" (in that order) when the last
// one ends. The library itself is found once and kept loaded, with its entry points resolved, until
// this module unloads, so that a line costs the library's calls and no more. A library that is
// absent is looked for again at the first use after the process loads another library (the host may
// have loaded it) or after kAbsentRecheckMs (it may have been installed beside this module).

#include <cstdarg>
#include <cstdint>

#include "common/log_abi.h"
#include "platform/library.h"

namespace logging {

inline constexpr uint64_t kAbsentRecheckMs = 1000;

// The library's entry points, resolved by name; each may be missing.
class CLogDLL {
 public:
  // Takes a reference on the library the process has loaded, else loads the one in this module's
  // folder; with neither, operator bool is false.
  CLogDLL();
  CLogDLL(const CLogDLL&) = delete;
  CLogDLL& operator=(const CLogDLL&) = delete;
  ~CLogDLL() = default;  // gives the library back

  explicit operator bool() const { return static_cast<bool>(library_); }
  // "LogInit", when exported.
  void BeginUse() const;
  // "LogDeinit", "LogUninitDeskMetrics", "LogRemoveModule", those exported.
  void EndUse() const;
  uint32_t Write(uint16_t nesting, uint32_t level, const char16_t* function, const char16_t* format,
                 va_list args) const;

 private:
  platform::Library library_;
  LogInitFn init_ = nullptr;
  LogDeinitFn deinit_ = nullptr;
  void* entries_[17] = {};  // in the order of kEntryNames
  LogWriteFn write_;
};

// One use of the binding, held for the duration of one line. Safe from any thread.
class BindingUse {
 public:
  BindingUse();
  BindingUse(const BindingUse&) = delete;
  BindingUse& operator=(const BindingUse&) = delete;
  ~BindingUse();

  // Writes through the library; without one, does nothing and answers 0x80004002.
  uint32_t Write(uint16_t nesting, uint32_t level, const char16_t* function, const char16_t* format,
                 va_list args) const;

 private:
  const CLogDLL* table_;
};

}  // namespace logging
