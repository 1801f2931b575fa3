// The exported entry points: C functions that forward to the library's one LogService. The pointer
// types of common/log_abi.h are checked against them, so the product and the library cannot drift.

#include <cstdarg>
#include <cstdint>
#include <type_traits>

#include "common/log_abi.h"
#include "log_service.h"
#include "platform/export.h"

// One spelling for every entry point below, so they are all declared the same way.
#define LETHRIN_EXPORT BRENWICK_EXPORT_C

namespace {

using lethrin::LogService;

// The caller is C: nothing may escape as an exception (a full disk, memory exhaustion).
template <class Operation>
auto Guarded(Operation operation) noexcept -> decltype(operation()) {
  // The operation runs inside this call, so lambdas may capture arguments by reference: they are
  // used before Guarded returns.
  try {
    return operation();
  } catch (...) {
    // An operation that returns a value answers kLogResultFailure on any exception; a void one
    // swallows it and returns normally.
    if constexpr (!std::is_void_v<decltype(operation())>) return logging::kLogResultFailure;
  }
}

}  // namespace

// Each entry point fetches the one LogService from Instance on every call and forwards to it,
// adding only the exception guard and any conversion of C types.
LETHRIN_EXPORT uint32_t LogInit() {
  return Guarded([] { return LogService::Instance().Init(); });
}

// Deinit and the other void entry points report nothing, even when the service throws.
LETHRIN_EXPORT void LogDeinit() {
  Guarded([] { LogService::Instance().Deinit(); });
}

LETHRIN_EXPORT uint32_t LogApplySettings() {
  return Guarded([] { return LogService::Instance().ApplySettings(); });
}

// The pointer is forwarded as given, null included; this function neither checks nor copies it.
LETHRIN_EXPORT uint32_t LogSetSettingsFile(const char16_t* path) {
  return Guarded([&] { return LogService::Instance().SetSettingsFile(path); });
}

// A C flag: any nonzero value enables, zero disables.
LETHRIN_EXPORT uint32_t LogEnable(uint32_t enable) {
  return Guarded([&] { return LogService::Instance().Enable(enable != 0); });
}

LETHRIN_EXPORT uint32_t LogSetLevel(uint32_t max_level) {
  return Guarded([&] { return LogService::Instance().SetLevel(max_level); });
}

LETHRIN_EXPORT uint32_t LogSetPath(const char16_t* path) {
  return Guarded([&] { return LogService::Instance().SetPath(path); });
}

LETHRIN_EXPORT uint32_t LogSetType(uint32_t type) {
  return Guarded([&] { return LogService::Instance().SetType(type); });
}

LETHRIN_EXPORT uint32_t LogSetMode(uint32_t mode) {
  return Guarded([&] { return LogService::Instance().SetMode(mode); });
}

// The byte count reaches SetMaxSize unchanged, as do the other numeric settings here.
LETHRIN_EXPORT uint32_t LogSetMaxSize(uint32_t max_bytes) {
  return Guarded([&] { return LogService::Instance().SetMaxSize(max_bytes); });
}

LETHRIN_EXPORT uint32_t LogSetDepth(uint32_t max_depth) {
  return Guarded([&] { return LogService::Instance().SetDepth(max_depth); });
}

// The module argument is accepted for the signature only and is not passed on; the va_list goes to
// Write untouched.
LETHRIN_EXPORT uint32_t LogWrite(uint16_t nesting, const uint32_t* level, const void* /*module*/,
                                 const char16_t* function, const char16_t* format, va_list args) {
  return Guarded([&] { return LogService::Instance().Write(nesting, level, function, format, args); });
}

LETHRIN_EXPORT uint32_t LogIsEnabled() {
  // The bool becomes 1 or 0; after an exception the caller gets kLogResultFailure instead.
  return Guarded([] { return LogService::Instance().IsEnabled() ? 1u : 0u; });
}

LETHRIN_EXPORT uint32_t LogMonitorSettings() {
  return Guarded([] { return LogService::Instance().MonitorSettings(); });
}

LETHRIN_EXPORT void LogUninitDeskMetrics() {
  Guarded([] { LogService::Instance().UninitDeskMetrics(); });
}

LETHRIN_EXPORT uint32_t LogTrackEvent(const char16_t* category, const char16_t* name) {
  // The same as LogTrackEventData with null data.
  return Guarded([&] { return LogService::Instance().TrackEvent(category, name, nullptr); });
}

LETHRIN_EXPORT uint32_t LogTrackEventData(const char16_t* category, const char16_t* name, const char16_t* data) {
  return Guarded([&] { return LogService::Instance().TrackEvent(category, name, data); });
}

// Takes a narrow-character module name, unlike the UTF-16 strings of the other entry points.
LETHRIN_EXPORT void LogRemoveModule(const char* module_name) {
  Guarded([&] { LogService::Instance().RemoveModule(module_name); });
}

LETHRIN_EXPORT uint32_t LogGetLevel() {
  return Guarded([] { return LogService::Instance().Level(); });
}

LETHRIN_EXPORT uint32_t LogSetLineObserver(logging::LogLineObserverFn observer, void* context) {
  return Guarded([&] { return LogService::Instance().SetLineObserver(observer, context); });
}

// Each check fails the build if an entry point's type differs from the pointer type the product
// calls it through. For example, a parameter changed from uint32_t to int on either side stops
// compilation here.
static_assert(std::is_same_v<decltype(&LogInit), logging::LogInitFn>);
static_assert(std::is_same_v<decltype(&LogDeinit), logging::LogDeinitFn>);
static_assert(std::is_same_v<decltype(&LogApplySettings), logging::LogApplySettingsFn>);
static_assert(std::is_same_v<decltype(&LogSetSettingsFile), logging::LogSetSettingsFileFn>);
static_assert(std::is_same_v<decltype(&LogEnable), logging::LogEnableFn>);
static_assert(std::is_same_v<decltype(&LogSetLevel), logging::LogSetLevelFn>);
static_assert(std::is_same_v<decltype(&LogSetPath), logging::LogSetPathFn>);
static_assert(std::is_same_v<decltype(&LogSetType), logging::LogSetTypeFn>);
static_assert(std::is_same_v<decltype(&LogSetMode), logging::LogSetModeFn>);
static_assert(std::is_same_v<decltype(&LogSetMaxSize), logging::LogSetMaxSizeFn>);
static_assert(std::is_same_v<decltype(&LogSetDepth), logging::LogSetDepthFn>);
// Function pointers convert only between identical types; a type trait would drop va_list's
// attributes on Windows.
[[maybe_unused]] constexpr logging::LogWriteFn kLogWriteHasTheLibrarysType = &LogWrite;
static_assert(std::is_same_v<decltype(&LogIsEnabled), logging::LogIsEnabledFn>);
static_assert(std::is_same_v<decltype(&LogMonitorSettings), logging::LogMonitorSettingsFn>);
static_assert(std::is_same_v<decltype(&LogUninitDeskMetrics), logging::LogUninitDeskMetricsFn>);
static_assert(std::is_same_v<decltype(&LogTrackEvent), logging::LogTrackEventFn>);
static_assert(std::is_same_v<decltype(&LogTrackEventData), logging::LogTrackEventDataFn>);
static_assert(std::is_same_v<decltype(&LogRemoveModule), logging::LogRemoveModuleFn>);
static_assert(std::is_same_v<decltype(&LogGetLevel), logging::LogGetLevelFn>);
static_assert(std::is_same_v<decltype(&LogSetLineObserver), logging::LogSetLineObserverFn>);
