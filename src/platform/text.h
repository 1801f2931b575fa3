#pragma once
// Text conversion primitives of the platform (UTF-8 <-> UTF-16). Product code converts through
// common/utf.h, which adds the error reporting callers expect.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Malformed input is replaced by U+FFFD, as the platform's own converters do; never fails.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace platform
