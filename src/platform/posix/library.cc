#include "platform/library.h"

#include <dlfcn.h>

#include "platform/text.h"

namespace platform {
namespace {

std::string NativePath(const std::u16string& name) { return Utf16ToUtf8(PlatformLibraryName(name)); }

}  // namespace

std::u16string PlatformLibraryName(const std::u16string& name) {
  static constexpr std::u16string_view kDll = u".dll";
  if (name.size() >= kDll.size()) {
    std::u16string tail = name.substr(name.size() - kDll.size());
    for (auto& c : tail) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    if (tail == kDll) return name.substr(0, name.size() - kDll.size()) + u".so";
  }
  return name;
}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    Reset();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Library Library::IfLoaded(const std::u16string& file_name) {
  return Library(dlopen(NativePath(file_name).c_str(), RTLD_NOW | RTLD_NOLOAD));
}

Library Library::Load(const std::u16string& path) {
  return Library(dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL));
}

void Library::Reset() {
  if (handle_ != nullptr) dlclose(std::exchange(handle_, nullptr));
}

void* Library::Symbol(const char* name) const { return handle_ != nullptr ? dlsym(handle_, name) : nullptr; }

std::string Library::LastError() {
  const char* error = dlerror();
  return error != nullptr ? error : "";
}

}  // namespace platform
