#include "common/log_binding.h"

#include <atomic>
#include <new>
#include <utility>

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

// Module-wide, constant-initialised (usable from any static initialiser and until the module's last
// static destructor). `users` counts the uses in progress, or is kChanging while the first use begins
// or the last one ends: that state is the binding's lock, so the library's LogInit and LogDeinit
// never overlap or change order, and a use that finds others in progress joins them with one atomic
// step. The lock is never held while a line is written.
constexpr int32_t kChanging = -1;

struct Binding {
  std::atomic<int32_t> users{0};
  // The rest changes only under the lock; `table` is read by uses in progress.
  const CLogDLL* table = nullptr;  // the library of the uses in progress, or none
  CLogDLL* library = nullptr;      // kept until the module unloads
  uint64_t absent_generation = 0;
  uint64_t absent_since_ms = 0;
  bool looked = false;    // the library was searched for at least once
  bool unloaded = false;  // the module is unloading: no library any more
};
constinit Binding g_binding;

// Takes the lock when `users` is `from`; answers false when it is neither `from` nor kChanging (the
// caller then joins or leaves the uses in progress). The lock is held for a few calls at most: a
// waiter spins a little before sleeping between tries.
bool Lock(int32_t from, int32_t& seen) {
  for (int spins = 0;; ++spins) {
    seen = g_binding.users.load(std::memory_order_acquire);
    if (seen == from) {
      if (g_binding.users.compare_exchange_weak(seen, kChanging, std::memory_order_acquire)) return true;
      continue;
    }
    if (seen != kChanging) return false;
    if (spins >= 64) platform::SleepMs(1);
  }
}

void Unlock(int32_t users) { g_binding.users.store(users, std::memory_order_release); }

// Under the lock: the library, found now or before, or null. An absent library is not searched for
// again until another library has been loaded or kAbsentRecheckMs have passed.
CLogDLL* FindLibrary() {
  if (g_binding.library != nullptr || g_binding.unloaded) return g_binding.library;
  const uint64_t generation = platform::LoadedLibrariesGeneration();
  const uint64_t now = platform::TickCount();
  if (g_binding.looked && generation == g_binding.absent_generation &&
      now - g_binding.absent_since_ms < kAbsentRecheckMs) {
    return nullptr;
  }
  g_binding.looked = true;
  auto* found = new (std::nothrow) CLogDLL();
  if (found != nullptr && *found) return g_binding.library = found;
  delete found;
  g_binding.absent_generation = platform::LoadedLibrariesGeneration();  // after the failed load's own work
  g_binding.absent_since_ms = now;
  return nullptr;
}

// Gives the library back when the module unloads (no line is being written then); later lines go
// nowhere.
struct UnloadRelease {
  ~UnloadRelease() {
    int32_t seen = 0;
    while (!Lock(0, seen)) platform::SleepMs(1);
    g_binding.unloaded = true;
    delete std::exchange(g_binding.library, nullptr);
    Unlock(0);
  }
} g_unload_release;

}  // namespace

CLogDLL::CLogDLL() : write_(&NoLogWrite) {
  library_ = platform::Library::IfLoaded(kLibraryName);
  if (!library_) library_ = platform::Library::Load(common::GetModuleDirectory() + kLibraryName);
  if (!library_) return;
  init_ = library_.Function<LogInitFn>("LogInit");
  deinit_ = library_.Function<LogDeinitFn>("LogDeinit");
  for (size_t i = 0; i < std::size(kEntryNames); ++i) entries_[i] = library_.Symbol(kEntryNames[i]);
  if (entries_[kLogWrite] != nullptr) write_ = reinterpret_cast<LogWriteFn>(entries_[kLogWrite]);
}

void CLogDLL::BeginUse() const {
  if (init_ != nullptr) init_();
}

void CLogDLL::EndUse() const {
  if (deinit_ != nullptr) deinit_();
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
  int32_t users = 0;
  while (!Lock(0, users)) {
    if (g_binding.users.compare_exchange_weak(users, users + 1, std::memory_order_acquire)) {
      table_ = g_binding.table;
      return;
    }
  }
  const CLogDLL* library = FindLibrary();
  if (library != nullptr) library->BeginUse();
  table_ = g_binding.table = library;
  Unlock(1);
}

BindingUse::~BindingUse() {
  int32_t users = 0;
  while (!Lock(1, users)) {
    if (g_binding.users.compare_exchange_weak(users, users - 1, std::memory_order_release)) return;
  }
  if (table_ != nullptr) table_->EndUse();
  Unlock(0);
}

uint32_t BindingUse::Write(uint16_t nesting, uint32_t level, const char16_t* function, const char16_t* format,
                           va_list args) const {
  if (table_ == nullptr) return NoLogWrite(nesting, &level, nullptr, function, format, args);
  return table_->Write(nesting, level, function, format, args);
}

}  // namespace logging
