/*
 * Sends each text both to a watcher the host exports, as given, and to the debugger output with
 * one newline appended.
 */
#include "platform/debug_output.h"

#include <windows.h>

#include <string>

#include "platform/win32/host_export.h"

namespace platform {

void DebugOutput(std::u16string_view text) {
  static const auto watcher = win32::HostExport<BrenwickDebugOutputFn>(kBrenwickDebugOutputSymbol);
  const std::u16string line(text);
  if (watcher != nullptr) watcher(line.c_str());
  const std::u16string terminated = line + u'\n';
  OutputDebugStringW(reinterpret_cast<const wchar_t*>(terminated.c_str()));
}

}  // namespace platform
