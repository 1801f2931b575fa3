#pragma once
// Entry points of the suite's logging library "lethrin.dll", as this module binds them by name.
// The format is a wide printf format with the conversions of common/wformat.h.

#include <cstdarg>
#include <cstdint>

namespace logging {

// Levels, passed by pointer.
inline constexpr uint32_t kLevelError = 4;
inline constexpr uint32_t kLevelWarning = 8;
inline constexpr uint32_t kLevelInfo = 16;
inline constexpr uint32_t kLevelDebug = 32;

// Nesting steps: a trace entry opens a level, its exit closes it, every other line keeps it.
inline constexpr uint16_t kNestingNone = 0;
inline constexpr uint16_t kNestingEnter = 1;
inline constexpr uint16_t kNestingLeave = 65535;

extern "C" {
using LogWriteFn = uint32_t (*)(uint16_t nesting, const uint32_t* level, const void* module,
                                const char16_t* function, const char16_t* format, va_list args);
using LogInitFn = uint32_t (*)();
using LogDeinitFn = void (*)();
using LogUninitDeskMetricsFn = void (*)();
using LogRemoveModuleFn = void (*)(const char* module_name);
// The settings entry points the agent uses to point the library at its file.
using LogSetPathFn = uint32_t (*)(const char16_t* path);
using LogEnableFn = uint32_t (*)(uint32_t enable);
using LogSetLevelFn = uint32_t (*)(uint32_t max_level);
}

}  // namespace logging
