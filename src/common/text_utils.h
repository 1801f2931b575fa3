#pragma once
// Small text helpers shared by the notifiers.

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// `text` with every `token` replaced by `value`; text inserted from `value` is not searched again.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view token, std::u16string_view value);

// `value` in decimal.
std::u16string ToDecimal(uint64_t value);
std::u16string ToDecimal(int64_t value);

}  // namespace common
