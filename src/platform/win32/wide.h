#pragma once
// The product's UTF-16 text as the system's wide characters: the same 16-bit units on Windows.

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

namespace platform::win32 {

inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline const char16_t* Units(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }
inline std::u16string Text(const wchar_t* text, size_t length) { return std::u16string(Units(text), length); }
inline std::u16string Text(const wchar_t* text) { return text != nullptr ? std::u16string(Units(text)) : u""; }

}  // namespace platform::win32
