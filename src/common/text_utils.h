#pragma once
// Small text helpers shared by the notifiers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace common {

// `text` with every `token` replaced by `value`; text inserted from `value` is not searched again. The
// result stops at `max_length` characters (translations and values are untrusted: a token repeated
// ten thousand times and a long value would otherwise make hundreds of millions); `*cut` says whether
// it stopped short.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view token, std::u16string_view value,
                          size_t max_length = std::u16string::npos, bool* cut = nullptr);

// A path a component sent (Windows' "\\" or "/" between its parts), cut at its last separator: the
// part after it (the whole path when it has none), and the part up to it with the separator (empty
// when it has none).
std::u16string_view FileNamePart(std::u16string_view path);
std::u16string_view FolderPart(std::u16string_view path);

// UTF-16LE code units in `bytes` up to the first zero unit (or the end; an odd last byte is not a
// unit), from bytes of any alignment.
std::u16string Utf16LeText(std::span<const uint8_t> bytes);

// A component's string, which may be null: empty then.
inline std::u16string TextOrEmpty(const char16_t* text) {
  return text != nullptr ? std::u16string(text) : std::u16string();
}

// `value` in decimal.
std::u16string ToDecimal(uint64_t value);
std::u16string ToDecimal(int64_t value);

}  // namespace common
