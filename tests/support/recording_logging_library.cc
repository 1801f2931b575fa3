// A logging library that records which of its entry points are called, in order, built as the
// logging library ("lethrin.dll") in a folder of its own, so that a test can show the product binding
// it and read back what the library saw: "Init", "Write <function>", "Deinit", "UninitDeskMetrics", "RemoveModule
// <module>". Each loaded copy records on its own.

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/export.h"

#define RECORDING_EXPORT BRENWICK_EXPORT_C

namespace {

std::mutex g_mutex;
std::vector<std::string> g_calls;

void Record(std::string call) {
  const std::lock_guard lock(g_mutex);
  g_calls.push_back(std::move(call));
}

std::string Narrow(const char16_t* text) {
  std::string narrow;
  for (; text != nullptr && *text != u'\0'; ++text) narrow.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return narrow;
}

}  // namespace

RECORDING_EXPORT uint32_t LogInit() {
  Record("Init");
  return 0;
}
RECORDING_EXPORT void LogDeinit() { Record("Deinit"); }
RECORDING_EXPORT uint32_t LogWrite(uint16_t, const uint32_t*, const void*, const char16_t* function, const char16_t*,
                                   va_list) {
  Record("Write " + Narrow(function));
  return 0;
}
RECORDING_EXPORT void LogUninitDeskMetrics() { Record("UninitDeskMetrics"); }
RECORDING_EXPORT void LogRemoveModule(const char* module_name) {
  Record(std::string("RemoveModule ") + (module_name != nullptr ? module_name : ""));
}

// The calls recorded so far, one per line, and forgets them. Answers the length the text needs; the
// text is written (with its terminator) only when `capacity` holds it.
RECORDING_EXPORT size_t RecordingTakeCalls(char* out, size_t capacity) {
  const std::lock_guard lock(g_mutex);
  std::string text;
  for (const std::string& call : g_calls) text += call + "\n";
  if (text.size() + 1 > capacity) return text.size() + 1;
  std::memcpy(out, text.c_str(), text.size() + 1);
  g_calls.clear();
  return text.size() + 1;
}
