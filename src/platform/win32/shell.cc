#include "platform/shell.h"

// windows.h first: the other system headers need its definitions.
// clang-format off
#include <windows.h>
// clang-format on

#include <objbase.h>
#include <shellapi.h>

#include <thread>

#include "platform/process.h"
#include "platform/win32/wide.h"

namespace platform {

std::optional<std::u16string> ShellDisplayName(const std::u16string& path) {
  SHFILEINFOW info{};
  if (path.empty() || SHGetFileInfoW(win32::Wide(path), 0, &info, sizeof info, SHGFI_DISPLAYNAME) == 0) {
    return std::nullopt;
  }
  info.szDisplayName[MAX_PATH - 1] = L'\0';
  std::u16string name = win32::Text(info.szDisplayName);
  if (name.empty()) return std::nullopt;
  return name;
}

uint32_t OpenFolderInShell(std::u16string_view folder) {
  uint32_t result = 0;
  // The shell's extensions need a single-threaded apartment; the caller's thread may have another.
  std::thread opener([&] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    result = ShellOpen(folder);
    if (SUCCEEDED(com)) CoUninitialize();
  });
  opener.join();
  return result;
}

}  // namespace platform
