#include "common/log_binding.h"

#include <atomic>

#include "common/module_directory.h"
#include "host/errors.h"
#include "platform/clock.h"
#include "platform/module.h"

namespace logging {
namespace {

constexpr const char* kEntryNames[] = {
    "LogApplySettings", "LogSetSettingsFile", "LogEnable",       "LogSetLevel",         "LogSetPath",
    "LogSetType",       "LogSetMode",         "LogSetMaxSize",   "LogSetDepth",         "LogWrite",
    "LogIsEnabled",     "LogMonitorSettings", "LogUninitDeskMetrics", "LogTrackEvent", "LogTrackEventData",
    "LogRemoveModule",  "LogGetLevel"};
constexpr size_t kLogWrite = 9;
constexpr size_t kLogUninitDeskMetrics = 12;
constexpr size_t kLogRemoveModule = 15;
static_assert(std::size(kEntryNames) == 17);

constexpr const char16_t* kLibraryName = u"lethrin.dll";

uint32_t NoLogWrite(uint16_t, const uint32_t*, const void*, const char16_t*, const char16_t*, va_list) {
  return winerr::kHresultNoInterface;
}

// Guards the two fields below; held only while a use begins or ends, never while writing. Constant
// initialised, so it is usable from any static initialiser.
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
int32_t g_users = 0;
CLogDLL* g_table = nullptr;

class SpinGuard {
 public:
  SpinGuard() {
    while (g_lock.test_and_set(std::memory_order_acquire)) platform::SleepMs(1);
  }
  ~SpinGuard() { g_lock.clear(std::memory_order_release); }
};

}  // namespace

CLogDLL::CLogDLL() : write_(&NoLogWrite) {
  library_ = platform::Library::IfLoaded(kLibraryName);
  if (!library_) library_ = platform::Library::Load(common::GetModuleDirectory() + kLibraryName);
  if (!library_) return;
  if (auto init = library_.Function<LogInitFn>("LogInit")) init();
  for (size_t i = 0; i < std::size(kEntryNames); ++i) entries_[i] = library_.Symbol(kEntryNames[i]);
  if (entries_[kLogWrite] != nullptr) write_ = reinterpret_cast<LogWriteFn>(entries_[kLogWrite]);
}

CLogDLL::~CLogDLL() {
  if (!library_) return;
  if (auto deinit = library_.Function<LogDeinitFn>("LogDeinit")) deinit();
  if (entries_[kLogUninitDeskMetrics] != nullptr) {
    reinterpret_cast<LogUninitDeskMetricsFn>(entries_[kLogUninitDeskMetrics])();
  }
  if (entries_[kLogRemoveModule] != nullptr) {
    reinterpret_cast<LogRemoveModuleFn>(entries_[kLogRemoveModule])("logging::CLogDLL::~CLogDLL");
  }
}

uint32_t CLogDLL::Write(uint16_t nesting, uint32_t level, const char16_t* function, const char16_t* format,
                        va_list args) const {
  return write_(nesting, &level, platform::ThisModule(), function, format, args);
}

BindingUse::BindingUse() {
  SpinGuard guard;
  if (g_users == 0) {
    delete g_table;
    g_table = new CLogDLL();
  }
  ++g_users;
  table_ = g_table;
}

BindingUse::~BindingUse() {
  SpinGuard guard;
  if (--g_users == 0) {
    delete g_table;
    g_table = nullptr;
  }
}

}  // namespace logging
