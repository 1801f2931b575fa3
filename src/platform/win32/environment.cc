/*
 * Reads and writes process environment variables through the wide system calls, converting names
 * and values between UTF-8 and UTF-16.
 */
#include "platform/environment.h"

#include <windows.h>
// The seam's names, not the system's ANSI/wide macros.
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace platform {

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const std::u16string wide_name = Utf8ToUtf16(name);
  std::u16string value(64, u'\0');
  for (;;) {
    // Cleared first so that a zero length can be told apart: not found gives none, anything else
    // an empty value.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(win32::Wide(wide_name), reinterpret_cast<wchar_t*>(value.data()),
                                                 static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // A length below the buffer size is the value's length without terminator; otherwise it is the
    // size needed, and the loop retries.
    if (length < value.size()) {
      value.resize(length);
      return Utf16ToUtf8(value);
    }
    value.resize(length);  // the size asked for includes the terminator
  }
}

void SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
  const std::u16string wide_name = Utf8ToUtf16(name);
  if (value) {
    const std::u16string wide_value = Utf8ToUtf16(*value);
    SetEnvironmentVariableW(win32::Wide(wide_name), win32::Wide(wide_value));
  } else {
    SetEnvironmentVariableW(win32::Wide(wide_name), nullptr);
  }
}

}  // namespace platform
