/*
 * Gives read access to the string and binary resources of a module: either a library loaded from a
 * path, or the module this code is built into. Each ResourceModule holds a shared pointer to one
 * Content, so copies share a single loaded module, and FreeLibrary runs once, when the last copy
 * goes, and only for a module that Load opened. A default-constructed ResourceModule has no
 * content, and String and Find answer nullopt on it.
 */
#include "platform/resource_module.h"

#include <windows.h>

#include "host/errors.h"
#include "platform/module.h"
#include "platform/win32/wide.h"

namespace platform {

// A resource-only library loaded as data, or (for this module's own resources) the module itself.
struct ResourceModule::Content {
  Content(HMODULE loaded, bool owns) : module(loaded), owned(owns) {}
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;
  ~Content() {
    if (owned) FreeLibrary(module);
  }

  const HMODULE module;
  const bool owned;
};

ResourceModule ResourceModule::Load(const std::u16string& path, uint32_t flags, uint32_t* error) {
  const HMODULE module = LoadLibraryExW(win32::Wide(path), nullptr, flags);
  if (module == nullptr) {
    *error = GetLastError();
    // A failed load that leaves no error code is still reported as a failure, so a caller never
    // sees success beside an empty module.
    if (*error == winerr::kSuccess) *error = winerr::kBadExeFormat;
    return {};
  }
  ResourceModule loaded;
  loaded.content_ = std::make_shared<const Content>(module, true);
  loaded.path_ = path;
  *error = winerr::kSuccess;
  return loaded;
}

const ResourceModule& ResourceModule::Own() {
  static const ResourceModule own = [] {
    ResourceModule module;
    // Not owned: the process's own module is never freed when this static goes.
    module.content_ = std::make_shared<const Content>(static_cast<HMODULE>(const_cast<void*>(ThisModule())), false);
    return module;
  }();
  return own;
}

std::optional<std::u16string> ResourceModule::String(uint32_t id) const {
  if (content_ == nullptr) return std::nullopt;
  // With a zero capacity LoadStringW answers a pointer into the table and the string's length.
  const wchar_t* text = nullptr;
  // The text in the table has no terminator, so the returned length, not a null character, bounds
  // the copy.
  const int length = LoadStringW(content_->module, id, reinterpret_cast<wchar_t*>(&text), 0);
  if (length <= 0 || text == nullptr) return std::nullopt;
  return win32::Text(text, static_cast<size_t>(length));
}

std::optional<std::span<const uint8_t>> ResourceModule::Find(std::u16string_view type, std::u16string_view name) const {
  if (content_ == nullptr) return std::nullopt;
  // A number names a numbered resource ("#123" to the system).
  const bool numbered = !name.empty() && name.find_first_not_of(u"0123456789") == std::u16string_view::npos;
  // Example: "123" becomes "#123", while "" or "12a" is passed as given.
  const std::u16string resource_name = (numbered ? u"#" : u"") + std::u16string(name);
  const std::u16string resource_type(type);
  HRSRC found = FindResourceW(content_->module, win32::Wide(resource_name), win32::Wide(resource_type));
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(content_->module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), SizeofResource(content_->module, found));
}

}  // namespace platform
