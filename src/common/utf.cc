/*
 * Implements the UTF-8/UTF-16 conversions by cutting the input at its first zero and handing the
 * rest to the platform converters. The pointer overloads reject null with the invalid-parameter
 * error. The throwing forms raise it with the size-failure text, and the error-code forms store
 * it. The view overloads only convert and clear the error.
 */
#include "common/utf.h"

#include "common/win_error.h"
#include "host/errors.h"
#include "platform/text.h"

namespace common {
namespace {

constexpr const char* kUtf8SizeFailed = "MultiByteToWideChar for size failed";
constexpr const char* kUtf16SizeFailed = "WideCharToMultiByte for size failed";

template <class Char>
std::basic_string_view<Char> UpToZero(std::basic_string_view<Char> text) {
  // `find` answers npos when there is no zero, and `substr(0, npos)` keeps the whole view. A view
  // without a zero passes unchanged, and "ab\0cd" gives "ab".
  return text.substr(0, text.find(Char{}));
}

std::u16string Convert(std::string_view utf8) { return platform::Utf8ToUtf16(UpToZero(utf8)); }
std::string Convert(std::u16string_view utf16) { return platform::Utf16ToUtf8(UpToZero(utf16)); }

// Converts zero-terminated `text`; a null pointer fails the way the system converters fail it.
template <class Char>
auto ConvertTerminated(const Char* text, const char* failure_text) {
  // The null check runs before any `string_view` is built from the pointer.
  if (text == nullptr) winapi::throw_win_error(winerr::kInvalidParameter, failure_text);
  return Convert(std::basic_string_view<Char>(text));
}

template <class Char>
auto ConvertTerminated(const Char* text, std::error_code& error) -> decltype(Convert(std::basic_string_view<Char>())) {
  if (text == nullptr) {
    error = winapi::make_win_error_code(winerr::kInvalidParameter);
    return {};
  }
  // A success clears any code left in `error` from an earlier call.
  error.clear();
  return Convert(std::basic_string_view<Char>(text));
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) { return Convert(utf8); }
std::u16string Utf8ToUtf16(const char* utf8) { return ConvertTerminated(utf8, kUtf8SizeFailed); }
std::string Utf16ToUtf8(std::u16string_view utf16) { return Convert(utf16); }
std::string Utf16ToUtf8(const char16_t* utf16) { return ConvertTerminated(utf16, kUtf16SizeFailed); }

std::u16string Utf8ToUtf16(std::string_view utf8, std::error_code& error) {
  error.clear();
  return Convert(utf8);
}
std::u16string Utf8ToUtf16(const char* utf8, std::error_code& error) { return ConvertTerminated(utf8, error); }
std::string Utf16ToUtf8(std::u16string_view utf16, std::error_code& error) {
  error.clear();
  return Convert(utf16);
}
std::string Utf16ToUtf8(const char16_t* utf16, std::error_code& error) { return ConvertTerminated(utf16, error); }

}  // namespace common
