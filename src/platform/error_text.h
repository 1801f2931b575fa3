#pragma once
// The operating system's message texts for Windows error numbers.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The system's message for `code` in UTF-8, as the system table words it (inserts such as "%1" left as
// written, no trailing line break); nothing when the system has no message for it.
std::optional<std::string> SystemErrorText(uint32_t code);

}  // namespace platform
