#pragma once
// Resource modules: string tables and typed, named resources (HTML pages, style sheets) kept outside
// the code. On Windows these are resource-only libraries; here they are bundle files generated at
// build time from resources/, and this module's own resources are a bundle linked into it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ResourceModule {
 public:
  ResourceModule() = default;
  ResourceModule(ResourceModule&&) noexcept = default;
  ResourceModule& operator=(ResourceModule&&) noexcept = default;

  // Loads the module at `path` as data (`flags` are the platform's load flags; data-only loading is the
  // only kind here). A resource-only library named "x.dll" is the bundle file "x.res" here. Empty with
  // `*error` set when the file is missing (2), not a regular file (5), larger than any module (223) or
  // malformed (193); nothing blocks and nothing throws.
  static ResourceModule Load(const std::u16string& path, uint32_t flags, uint32_t* error);
  // A module made from bundle bytes; empty when they are malformed.
  static ResourceModule FromBundle(std::span<const uint8_t> bytes);
  // This module's own resources.
  static const ResourceModule& Own();

  explicit operator bool() const { return content_ != nullptr; }
  const std::u16string& path() const { return path_; }

  // String `id` of the string table; nothing when the table has none.
  std::optional<std::u16string> String(uint32_t id) const;
  // Resource `name` of `type` ("HTML", "CSS", ...); numbered resources are named by their number in
  // decimal. Types and names compare case-insensitively, as the platform's resource look-up does.
  std::optional<std::span<const uint8_t>> Find(std::u16string_view type, std::u16string_view name) const;

 private:
  struct Content {
    std::map<uint32_t, std::u16string> strings;
    std::map<std::u16string, std::vector<uint8_t>> resources;  // key: upper-case "TYPE/NAME"
  };

  std::shared_ptr<const Content> content_;
  std::u16string path_;
};

}  // namespace platform
