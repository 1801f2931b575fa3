/*
 * Writes a bundle: a four-byte tag, the word 1, the count, then per string in ascending id order
 * its id, its length in UTF-16 units and those units, then a closing 0.
 */
#include "support/string_module.h"

#include <fstream>

namespace test {

// The bundle format of platform/resource_bundle_format.h.
void WriteStringModule(const std::filesystem::path& path, const std::map<uint32_t, std::u16string>& strings) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  // Little-endian whatever the host order: 0x01020304 is written as bytes 04 03 02 01.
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
