#include "platform/debug_output.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/text.h"

namespace platform {

// Linux has no debugger channel: standard error is where a debugging developer looks.
void DebugOutput(std::u16string_view text) {
  static const auto watcher = reinterpret_cast<BrenwickDebugOutputFn>(dlsym(RTLD_DEFAULT, kBrenwickDebugOutputSymbol));
  if (watcher != nullptr) watcher(std::u16string(text).c_str());
  const std::string line = Utf16ToUtf8(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace platform
