#include "platform/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "host/errors.h"
#include "platform/text.h"

namespace platform {
namespace {

// An address inside this module: the platform code is linked into every module that uses it.
void Anchor() {}

}  // namespace

bool IsAbsolutePath(std::u16string_view path) { return !path.empty() && path.front() == u'/'; }

ModuleHandle ThisModule() {
  // A module's base never changes while it is loaded; asked for by every log line.
  static const ModuleHandle handle = [] {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&Anchor), &info) != 0 ? ModuleHandle{info.dli_fbase} : nullptr;
  }();
  return handle;
}

std::u16string ThisModulePath(uint32_t* error) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Anchor), &info) == 0 || info.dli_fname == nullptr) {
    *error = winerr::kFileNotFound;
    return {};
  }
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) == nullptr) {
    // The main program reports a bare name; its real path is the executable's.
    if (info.dli_fname[0] == '\0' || errno == ENOENT) return ExecutablePath(error);
    *error = winerr::kFileNotFound;
    return {};
  }
  *error = winerr::kSuccess;
  return Utf8ToUtf16(resolved);
}

std::u16string ExecutablePath(uint32_t* error) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) {
    *error = winerr::kFileNotFound;
    return {};
  }
  path[n] = '\0';
  *error = winerr::kSuccess;
  return Utf8ToUtf16(path);
}

}  // namespace platform
