#pragma once
// The debugger output: diagnostics for whoever debugs the process, outside the product's log.

#include <string_view>

namespace platform {

// Writes one line; never fails.
void DebugOutput(std::u16string_view text);

}  // namespace platform
