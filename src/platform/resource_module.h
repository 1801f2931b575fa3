#pragma once
// Resource modules: string tables and typed, named resources (HTML pages, style sheets) kept outside
// the code. On Windows these are resource-only libraries built from resources/, and this module's own
// resources are linked into it; elsewhere they are bundle files generated at build time from the same
// sources, and this module's own resources are a bundle linked into it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class ResourceModule {
 public:
  ResourceModule() = default;
  ResourceModule(ResourceModule&&) noexcept = default;
  ResourceModule& operator=(ResourceModule&&) noexcept = default;

  // Loads the module at `path` as data with the system's load `flags` (LoadLibraryExW's on Windows;
  // elsewhere data-only loading is the only kind, and a resource-only library named "x.dll" is the
  // bundle file "x.res"). Empty with `*error` set when the file is missing (2), not a module (193),
  // and elsewhere when it is not a regular file (5) or larger than any module (223); nothing blocks
  // and nothing throws.
  static ResourceModule Load(const std::u16string& path, uint32_t flags, uint32_t* error);
  // This module's own resources.
  static const ResourceModule& Own();

  explicit operator bool() const { return content_ != nullptr; }
  const std::u16string& path() const { return path_; }

  // String `id` of the string table; nothing when the table has none (on Windows, whose tables do not
  // tell an empty string from a missing one, nothing for an empty string too).
  std::optional<std::u16string> String(uint32_t id) const;
  // Resource `name` of `type` ("HTML", "CSS", ...); numbered resources are named by their number in
  // decimal. Types and names compare case-insensitively, as the platform's resource look-up does.
  std::optional<std::span<const uint8_t>> Find(std::u16string_view type, std::u16string_view name) const;

 private:
  struct Content;  // the platform's: the loaded library, or the bundle's tables
  // Where modules are bundle files: a module made from bundle bytes; empty when they are malformed.
  static ResourceModule FromBundle(std::span<const uint8_t> bytes);

  std::shared_ptr<const Content> content_;
  std::u16string path_;
};

}  // namespace platform
