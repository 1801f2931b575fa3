#include "platform/debug_output.h"

#include <windows.h>

#include <string>

namespace platform {

void DebugOutput(std::u16string_view text) {
  const std::u16string line = std::u16string(text) + u'\n';
  OutputDebugStringW(reinterpret_cast<const wchar_t*>(line.c_str()));
}

}  // namespace platform
