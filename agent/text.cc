/*
 * Wraps the platform's UTF-8 and UTF-16 conversions and adds small formatting helpers, masking of
 * the agent's own process id, and a strict reader for braced GUID text.
 */
#include "agent/text.h"

#include "platform/process.h"
#include "platform/text.h"

namespace agent {

std::u16string FromUtf8(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }

std::string ToUtf8(std::u16string_view utf16) { return platform::Utf16ToUtf8(utf16); }

std::u16string Decimal(int64_t value) {
  const std::string digits = std::to_string(value);
  // to_string yields only ASCII digits and '-', so widening each char gives the exact UTF-16 text.
  return std::u16string(digits.begin(), digits.end());
}

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

std::u16string Quoted(const char16_t* text) { return text != nullptr ? Quoted(std::u16string_view(text)) : u"(null)"; }

std::u16string TextOf(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

std::u16string WithAgentPidMasked(std::u16string_view text) {
  const std::u16string pid = Decimal(platform::CurrentProcessId());
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  std::u16string masked;
  // Scans whole runs of digits and replaces a run only when it equals the pid in full: with pid
  // 123, "1234 123 x123" becomes "1234 <agent pid> x<agent pid>".
  for (size_t at = 0; at < text.size();) {
    if (!digit(text[at])) {
      masked.push_back(text[at++]);
      continue;
    }
    size_t end = at;
    while (end < text.size() && digit(text[end])) ++end;
    const std::u16string_view number = text.substr(at, end - at);
    masked += number == pid ? std::u16string_view(u"<agent pid>") : number;
    at = end;
  }
  return masked;
}

std::optional<qv::Guid> ParseGuid(std::string_view text) {
  // The dashes' places, then the hexadecimal digits between them.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  for (const size_t dash : {9u, 14u, 19u, 24u}) {
    if (text[dash] != '-') return std::nullopt;
  }
  const auto hex = [&](size_t from, size_t count) -> std::optional<uint64_t> {
    uint64_t value = 0;
    for (size_t i = from; i < from + count; ++i) {
      const char c = text[i];
      // Upper- and lower-case hexadecimal digits are both accepted; any other character refuses
      // the whole text.
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<uint64_t>(digit);
    }
    return value;
  };
  qv::Guid guid;
  const auto data1 = hex(1, 8), data2 = hex(10, 4), data3 = hex(15, 4);
  if (!data1 || !data2 || !data3) return std::nullopt;
  // Eight and four hexadecimal digits fit these fields exactly, so the casts lose nothing.
  guid.data1 = static_cast<uint32_t>(*data1);
  guid.data2 = static_cast<uint16_t>(*data2);
  guid.data3 = static_cast<uint16_t>(*data3);
  for (size_t i = 0; i < 8; ++i) {
    // data4's first two bytes start at 20 and 22, after the fourth dash, and the other six at 25,
    // 27 and so on up to 35; for example, i = 7 reads the digits at 35 and 36.
    const auto byte = hex(i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2), 2);
    if (!byte) return std::nullopt;
    guid.data4[i] = static_cast<uint8_t>(*byte);
  }
  return guid;
}

}  // namespace agent
