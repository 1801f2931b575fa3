#pragma once
// The lines the product writes to the debugger channel, as a host watching it sees them. The
// including program exports the watcher (ENABLE_EXPORTS); include from one file of a program.

#include <mutex>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/export.h"

namespace test {

inline std::mutex g_debug_output_mutex;
inline std::vector<std::u16string> g_debug_output;

// The lines written since the last call.
inline std::vector<std::u16string> TakeDebugOutput() {
  const std::lock_guard lock(g_debug_output_mutex);
  return std::exchange(g_debug_output, {});
}

}  // namespace test

BRENWICK_EXPORT_C void BrenwickDebugOutput(const char16_t* line) {
  const std::lock_guard lock(test::g_debug_output_mutex);
  test::g_debug_output.emplace_back(line);
}
