/*
 * Turns a system error number into the system's message text in UTF-8, or none when the system has
 * no message for it.
 */
#include "platform/error_text.h"

#include <windows.h>

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace platform {

std::optional<std::string> SystemErrorText(uint32_t code) {
  wchar_t buffer[32767 / sizeof(wchar_t)];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  if (length == 0) return std::nullopt;
  // System messages end with a line break, which the loop below trims off.
  std::u16string text = win32::Text(buffer, length);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  return Utf16ToUtf8(text);
}

}  // namespace platform
