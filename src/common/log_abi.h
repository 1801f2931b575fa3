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
using LogWriteFn = uint32_t (*)(uint16_t nesting, const uint32_t* level, const void* module, const char16_t* function,
                                const char16_t* format, va_list args);
using LogInitFn = uint32_t (*)();
using LogDeinitFn = void (*)();
using LogUninitDeskMetricsFn = void (*)();
using LogRemoveModuleFn = void (*)(const char* module_name);
// The settings entry points the agent uses to point the library at its file.
using LogSetPathFn = uint32_t (*)(const char16_t* path);
using LogEnableFn = uint32_t (*)(uint32_t enable);
using LogSetLevelFn = uint32_t (*)(uint32_t max_level);
// The remaining entry points. The module resolves them with the rest but writes only through LogWrite;
// the suite's settings tools and the substitute agent use them.
using LogApplySettingsFn = uint32_t (*)();
using LogSetSettingsFileFn = uint32_t (*)(const char16_t* path);
using LogSetTypeFn = uint32_t (*)(uint32_t type);
using LogSetModeFn = uint32_t (*)(uint32_t mode);
using LogSetMaxSizeFn = uint32_t (*)(uint32_t max_bytes);
using LogSetDepthFn = uint32_t (*)(uint32_t max_depth);
using LogIsEnabledFn = uint32_t (*)();
using LogMonitorSettingsFn = uint32_t (*)();
using LogTrackEventFn = uint32_t (*)(const char16_t* category, const char16_t* name);
using LogTrackEventDataFn = uint32_t (*)(const char16_t* category, const char16_t* name, const char16_t* data);
using LogGetLevelFn = uint32_t (*)();

// The stand-in library's extension for a host that shows the lines as they are written (the
// simulator): every line that reaches the file is handed to the observer as well, on the writer's
// thread, outside the library's lock; a null observer ends it. The suite's library has no such entry
// point and the product never calls it.
using LogLineObserverFn = void (*)(void* context, const char* level, const char16_t* function, int32_t depth,
                                   const char16_t* text);
using LogSetLineObserverFn = uint32_t (*)(LogLineObserverFn observer, void* context);
}

// What the entry points answer besides 0 (Windows error numbers).
inline constexpr uint32_t kLogResultNoPath = 3;             // no log file chosen
inline constexpr uint32_t kLogResultSettingsMissing = 2;    // the settings file cannot be read
inline constexpr uint32_t kLogResultSettingsInvalid = 13;   // the settings file is not valid settings
inline constexpr uint32_t kLogResultInvalidParameter = 87;  // a required pointer is null
inline constexpr uint32_t kLogResultCannotOpen = 110;       // the log file cannot be opened
inline constexpr uint32_t kLogResultFailure = 31;           // any other failure inside the library
inline constexpr uint32_t kLogResultDisabled = 1058;        // writing is switched off

}  // namespace logging
