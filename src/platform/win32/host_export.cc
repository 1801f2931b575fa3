/*
 * Finds a hook the host exports by name, first in the executable and then in each module of the
 * process.
 */
#include "platform/win32/host_export.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <vector>

namespace platform::win32 {

void* FindHostExport(const char* name) {
  if (FARPROC found = GetProcAddress(GetModuleHandleW(nullptr), name)) return reinterpret_cast<void*>(found);
  const HANDLE process = GetCurrentProcess();
  std::vector<HMODULE> modules(256);
  DWORD needed = 0;
  // EnumProcessModules reports the bytes it needs; the list grows until they fit, then is cut to
  // the modules actually listed.
  while (EnumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed) &&
         needed > modules.size() * sizeof(HMODULE)) {
    modules.resize(needed / sizeof(HMODULE));
  }
  modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
  for (HMODULE module : modules) {
    if (FARPROC found = GetProcAddress(module, name)) return reinterpret_cast<void*>(found);
  }
  return nullptr;
}

}  // namespace platform::win32
