#pragma once
// The code base's one pair of UTF-8 <-> UTF-16 conversions.
//
// Input is read up to its first zero, as the system converters read zero-terminated text. Malformed
// input (stray bytes, lone surrogates) is not an error: each bad unit becomes U+FFFD. The conversion
// itself cannot fail; a missing input (null pointer) is the caller's error and is reported with
// error 87 (invalid parameter) and the text "MultiByteToWideChar for size failed" or
// "WideCharToMultiByte for size failed", the step at which the system converters find it.

#include <string>
#include <string_view>
#include <system_error>

namespace common {

// Throwing forms: std::system_error in the windows category.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::u16string Utf8ToUtf16(const char* utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::string Utf16ToUtf8(const char16_t* utf16);

// Error-code forms: `error` is cleared on success; on failure it holds the windows-category error and
// the result is empty.
std::u16string Utf8ToUtf16(std::string_view utf8, std::error_code& error);
std::u16string Utf8ToUtf16(const char* utf8, std::error_code& error);
std::string Utf16ToUtf8(std::u16string_view utf16, std::error_code& error);
std::string Utf16ToUtf8(const char16_t* utf16, std::error_code& error);

}  // namespace common
