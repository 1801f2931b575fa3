#include "platform/library.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstring>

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

std::u16string LibraryStem(const std::u16string& file_name) {
  // ".so", then only ".<digits>" parts: the versions a shared library's file names carry.
  for (size_t at = file_name.find(u".so"); at != std::u16string::npos; at = file_name.find(u".so", at + 1)) {
    size_t end = at + 3;
    while (end < file_name.size() && file_name[end] == u'.' && end + 1 < file_name.size() &&
           file_name[end + 1] >= u'0' && file_name[end + 1] <= u'9') {
      for (++end; end < file_name.size() && file_name[end] >= u'0' && file_name[end] <= u'9';) ++end;
    }
    if (end == file_name.size()) return file_name.substr(0, at);
  }
  return file_name;
}

Library Library::IfLoaded(const std::u16string& file_name) {
  // The loader's own search for a bare name opens files along every library folder; the list of
  // loaded objects answers without touching the disk.
  struct Search {
    std::string name;
    std::string path;
  } search{NativePath(file_name), {}};
  if (const size_t slash = search.name.rfind('/'); slash != std::string::npos) search.name.erase(0, slash + 1);
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* context) {
        auto* wanted = static_cast<Search*>(context);
        const char* path = info->dlpi_name;
        if (path == nullptr || *path == '\0') return 0;
        const char* slash = std::strrchr(path, '/');
        if (wanted->name != (slash != nullptr ? slash + 1 : path)) return 0;
        wanted->path = path;
        return 1;
      },
      &search);
  if (search.path.empty()) return Library();
  return Library(dlopen(search.path.c_str(), RTLD_NOW | RTLD_NOLOAD));
}

Library Library::IfLoadedAt(const std::u16string& path) {
  // A path with a slash is matched against the loaded objects by file; RTLD_NOLOAD never loads.
  if (path.find(u'/') == std::u16string::npos) return Library();
  return Library(dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_NOLOAD));
}

uint64_t LoadedLibrariesGeneration() {
  struct Count {
    bool known = false;
    uint64_t adds = 0;
  } count;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* context) {
        if (size >= offsetof(dl_phdr_info, dlpi_adds) + sizeof info->dlpi_adds) {
          *static_cast<Count*>(context) = {true, info->dlpi_adds};
        }
        return 1;
      },
      &count);
  if (count.known) return count.adds;
  // A loader that does not count: every answer differs.
  static std::atomic<uint64_t> calls{0};
  return calls.fetch_add(1) | (uint64_t{1} << 63);
}

Library Library::Load(const std::u16string& path, Dependencies /*dependencies: the run path's*/) {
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
