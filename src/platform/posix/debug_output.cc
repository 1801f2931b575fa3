#include "platform/debug_output.h"

#include <cstdio>

#include "platform/text.h"

namespace platform {

// Linux has no debugger channel: standard error is where a debugging developer looks.
void DebugOutput(std::u16string_view text) {
  const std::string line = Utf16ToUtf8(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace platform
