#include "agent/text.h"

#include "platform/text.h"

namespace agent {

std::u16string FromUtf8(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }

std::string ToUtf8(std::u16string_view utf16) { return platform::Utf16ToUtf8(utf16); }

std::u16string Decimal(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

std::u16string Quoted(const char16_t* text) { return text != nullptr ? Quoted(std::u16string_view(text)) : u"(null)"; }

std::u16string TextOf(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

}  // namespace agent
