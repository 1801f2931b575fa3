#pragma once
// Small text helpers for the agent's readable records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/guid.h"

namespace agent {

std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
// Decimal digits of `value`.
std::u16string Decimal(int64_t value);
// `text` in double quotes; "(null)" for a null pointer.
std::u16string Quoted(std::u16string_view text);
std::u16string Quoted(const char16_t* text);
// The text a null-terminated pointer holds, empty for null.
std::u16string TextOf(const char16_t* text);
// `text` with every number that is the agent's own process id (a run of digits standing alone) as
// "<agent pid>", so that what the product says about the agent's process reads the same in every run.
std::u16string WithAgentPidMasked(std::u16string_view text);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" read at run time; nothing when malformed.
std::optional<qv::Guid> ParseGuid(std::string_view text);

}  // namespace agent
