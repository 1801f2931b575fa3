#pragma once
// Writes a string module of the test's own (the bundle format of platform/resource_bundle_format.h),
// for translations the build's tables do not hold.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace test {

inline void WriteStringModule(const std::filesystem::path& path, const std::map<uint32_t, std::u16string>& strings) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  const auto u32 = [&file](uint32_t v) {
    const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    file.write(bytes, 4);
  };
  file.write("QVRB", 4);
  u32(1);
  u32(static_cast<uint32_t>(strings.size()));
  for (const auto& [id, text] : strings) {
    u32(id);
    u32(static_cast<uint32_t>(text.size()));
    for (char16_t c : text) file.put(char(c & 0xFF)).put(char(c >> 8));
  }
  u32(0);
}

}  // namespace test
