#include "platform/library.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>

#include "platform/error_text.h"
#include "platform/module.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// The loader tells registered listeners of every library it maps (ntdll's DLL notifications); the
// count of those notifications is the generation.
std::atomic<uint64_t> g_loads{0};

struct DllNotificationData {
  ULONG flags;
  const UNICODE_STRING* full_name;
  const UNICODE_STRING* base_name;
  void* base;
  ULONG size;
};
constexpr ULONG kDllLoaded = 1;
using DllNotificationFn = VOID(CALLBACK*)(ULONG reason, const DllNotificationData* data, void* context);
using RegisterDllNotificationFn = LONG(NTAPI*)(ULONG flags, DllNotificationFn callback, void* context, void** cookie);
using UnregisterDllNotificationFn = LONG(NTAPI*)(void* cookie);

VOID CALLBACK OnDll(ULONG reason, const DllNotificationData*, void*) {
  if (reason == kDllLoaded) g_loads.fetch_add(1, std::memory_order_relaxed);
}

template <class Fn>
Fn NtdllFunction(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// Registered while this module is loaded: the callback is this module's code, so the registration
// ends when the module's statics are destroyed (at unload or process exit).
class LoadListener {
 public:
  LoadListener() {
    const auto register_fn = NtdllFunction<RegisterDllNotificationFn>("LdrRegisterDllNotification");
    if (register_fn != nullptr && register_fn(0, &OnDll, nullptr, &cookie_) != 0) cookie_ = nullptr;
  }
  LoadListener(const LoadListener&) = delete;
  LoadListener& operator=(const LoadListener&) = delete;
  ~LoadListener() {
    if (cookie_ == nullptr) return;
    if (const auto unregister_fn = NtdllFunction<UnregisterDllNotificationFn>("LdrUnregisterDllNotification")) {
      unregister_fn(cookie_);
    }
  }
  bool listening() const { return cookie_ != nullptr; }

 private:
  void* cookie_ = nullptr;
};

bool EndsWithDll(const std::u16string& name) {
  if (name.size() < 4) return false;
  std::u16string tail = name.substr(name.size() - 4);
  for (auto& c : tail) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return tail == u".dll";
}

}  // namespace

std::u16string PlatformLibraryName(const std::u16string& name) { return name; }

std::u16string LibraryStem(const std::u16string& file_name) {
  return EndsWithDll(file_name) ? file_name.substr(0, file_name.size() - 4) : file_name;
}

Library Library::IfLoaded(const std::u16string& file_name) {
  // The bare name is matched against the loaded modules' names, wherever they came from; nothing is
  // searched on disk.
  const std::u16string name = file_name.substr(file_name.find_last_of(u"\\/") + 1);
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(0, win32::Wide(name), &module)) return Library();
  return Library(module);
}

Library Library::IfLoadedAt(const std::u16string& path) {
  // A full path is matched against the loaded modules' own paths.
  if (!IsAbsolutePath(path)) return Library();
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(0, win32::Wide(path), &module)) return Library();
  return Library(module);
}

uint64_t LoadedLibrariesGeneration() {
  static const LoadListener listener;
  if (listener.listening()) return g_loads.load(std::memory_order_relaxed);
  // A loader that does not tell: every answer differs.
  static std::atomic<uint64_t> calls{0};
  return calls.fetch_add(1) | (uint64_t{1} << 63);
}

Library Library::Load(const std::u16string& path, Dependencies dependencies) {
  if (dependencies == Dependencies::kBesideLibrary) {
    return Library(LoadLibraryExW(win32::Wide(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  }
  return Library(LoadLibraryW(win32::Wide(path)));
}

void Library::Reset() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
}

void* Library::Symbol(const char* name) const {
  return handle_ != nullptr ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

std::string Library::LastError() {
  const DWORD error = GetLastError();
  if (error == ERROR_SUCCESS) return "";
  return SystemErrorText(error).value_or("error " + std::to_string(error));
}

}  // namespace platform
