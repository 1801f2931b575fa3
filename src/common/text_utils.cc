/*
 * Bounded token replacement, decimal formatting, path splitting and UTF-16LE decoding; every
 * function works on its arguments alone and keeps no state.
 */
#include "common/text_utils.h"

namespace common {

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view token, std::u16string_view value,
                          size_t max_length, bool* cut) {
  std::u16string out;
  const auto append = [&](std::u16string_view part) {
    // out never grows past max_length, so room cannot wrap; append keeps what fits and says
    // whether the whole part did.
    const size_t room = max_length - out.size();
    out.append(part.substr(0, room));
    return part.size() <= room;
  };
  bool whole = true;
  size_t from = 0;
  if (!token.empty()) {
    // Each match appends the text before it and then the value; from skips past the token, so
    // inserted text is never searched. With "a{0}b", token "{0}", value "xy" and max 3, "a" and
    // "xy" fit and "b" does not, giving "axy" with cut set.
    for (size_t at = text.find(token); whole && at != std::u16string_view::npos; at = text.find(token, from)) {
      whole = append(text.substr(from, at - from)) && append(value);
      from = at + token.size();
    }
  }
  if (whole) whole = append(text.substr(from));
  if (cut != nullptr) *cut = !whole;
  return out;
}

std::u16string ToDecimal(uint64_t value) {
  char16_t digits[20];
  size_t n = 0;
  do {
    // Digits are collected lowest first and pushed in reverse; the do-while makes 0 give "0".
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::u16string out;
  while (n > 0) out.push_back(digits[--n]);
  return out;
}

std::u16string ToDecimal(int64_t value) {
  // Negated in unsigned arithmetic so that the most negative value survives.
  return value < 0 ? u"-" + ToDecimal(uint64_t{0} - static_cast<uint64_t>(value))
                   : ToDecimal(static_cast<uint64_t>(value));
}

std::u16string_view FileNamePart(std::u16string_view path) {
  const size_t separator = path.find_last_of(u"\\/");
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

std::u16string_view FolderPart(std::u16string_view path) {
  const size_t separator = path.find_last_of(u"\\/");
  return separator == std::u16string_view::npos ? std::u16string_view() : path.substr(0, separator + 1);
}

std::u16string Utf16LeText(std::span<const uint8_t> bytes) {
  std::u16string text;
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace common
