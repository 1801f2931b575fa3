#include "platform/window.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <string>

#include "platform/win32/host_export.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// A host that keeps windows of its own (the substitute agent) answers instead of the system, so that
// its programs' windows behave the same here as on Linux. Looked up once; the host answers the window
// host in force on every call.
const BrenwickWindowHost* Host() {
  static const auto hook = win32::HostExport<BrenwickWindowHostFn>(kBrenwickWindowHostSymbol);
  return hook != nullptr ? hook() : nullptr;
}

HWND Handle(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

}  // namespace

WindowHandle FindWindowByClass(std::u16string_view class_name) {
  const std::u16string name(class_name);
  if (const BrenwickWindowHost* host = Host()) return host->find_window(host->context, name.c_str());
  return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(FindWindowW(win32::Wide(name), nullptr)));
}

bool ShowWindowAs(WindowHandle window, int32_t command) {
  if (window == kNoWindow) return false;
  if (const BrenwickWindowHost* host = Host()) return host->show_window(host->context, window, command) != 0;
  // A handle gone stale answers false, as for a window that was hidden.
  return ShowWindow(Handle(window), command) != FALSE;
}

bool BringWindowToForeground(WindowHandle window) {
  if (window == kNoWindow) return false;
  if (const BrenwickWindowHost* host = Host()) return host->set_foreground(host->context, window) != 0;
  return SetForegroundWindow(Handle(window)) != FALSE;
}

}  // namespace platform
