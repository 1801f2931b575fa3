#include "platform/window.h"

#include <dlfcn.h>

#include <string>

namespace platform {
namespace {

// Linux has no windows of the suite's programs: only a host that keeps some answers. The hook is
// looked up once; the host answers the window host in force on every call.
const BrenwickWindowHost* Host() {
  static const auto hook = reinterpret_cast<BrenwickWindowHostFn>(dlsym(RTLD_DEFAULT, kBrenwickWindowHostSymbol));
  return hook != nullptr ? hook() : nullptr;
}

}  // namespace

WindowHandle FindWindowByClass(std::u16string_view class_name) {
  const BrenwickWindowHost* host = Host();
  return host != nullptr ? host->find_window(host->context, std::u16string(class_name).c_str()) : kNoWindow;
}

bool ShowWindowAs(WindowHandle window, int32_t command) {
  const BrenwickWindowHost* host = Host();
  return host != nullptr && window != kNoWindow && host->show_window(host->context, window, command) != 0;
}

bool BringWindowToForeground(WindowHandle window) {
  const BrenwickWindowHost* host = Host();
  return host != nullptr && window != kNoWindow && host->set_foreground(host->context, window) != 0;
}

}  // namespace platform
