#pragma once
// The debugger output: diagnostics for whoever debugs the process, outside the product's log.

#include <string_view>

namespace platform {

// Writes one line (OutputDebugStringW on Windows; standard error elsewhere, where no debugger channel
// exists); never fails.
void DebugOutput(std::u16string_view text);

}  // namespace platform

// What a host that watches the debugger channel (a test) exports: every line written reaches it too,
// on the writing thread, without its line break. Looked up once. Plain C so that every module of the
// process agrees on it.
extern "C" {
using BrenwickDebugOutputFn = void (*)(const char16_t* line);
inline constexpr const char* kBrenwickDebugOutputSymbol = "BrenwickDebugOutput";
}
