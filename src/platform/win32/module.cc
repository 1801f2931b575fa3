#include "platform/module.h"

#include <windows.h>

#include "host/errors.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// The longest path the system hands out, in characters.
constexpr DWORD kMaxPath = 32767;

// An address inside this module: the platform code is linked into every module that uses it.
void Anchor() {}

HMODULE ThisHmodule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Anchor), &module);
  return module;
}

std::u16string ModulePath(HMODULE module, uint32_t* error) {
  std::wstring path(kMaxPath, L'\0');
  const DWORD length = GetModuleFileNameW(module, path.data(), kMaxPath);
  if (length == 0 || length == kMaxPath) {
    const DWORD last = GetLastError();
    *error = last != 0 ? last : winerr::kInsufficientBuffer;
    return {};
  }
  *error = winerr::kSuccess;
  return win32::Text(path.data(), length);
}

}  // namespace

bool IsAbsolutePath(std::u16string_view path) {
  const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;  // a share or a device
  return path.size() >= 3 && letter(path[0]) && path[1] == u':' && separator(path[2]);
}

ModuleHandle ThisModule() {
  static const ModuleHandle handle = ThisHmodule();
  return handle;
}

std::u16string ThisModulePath(uint32_t* error) { return ModulePath(ThisHmodule(), error); }

std::u16string ExecutablePath(uint32_t* error) { return ModulePath(nullptr, error); }

}  // namespace platform
