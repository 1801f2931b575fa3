/*
 * Builds key paths from backslash-separated text and turns the REG_SZ and REG_DWORD reads and
 * writes into QueryValue and WriteValue calls, checking type and size on the way out.
 */
#include <algorithm>
#include <cstring>

#include "host/errors.h"
#include "platform/registry.h"
#include "platform/registry_key_paths.h"

// The typed reads and writes and the key paths, the same on every platform.
namespace platform::registry {

std::vector<std::u16string> KeyPaths(std::u16string_view key) {
  std::vector<std::u16string> paths;
  std::u16string path;
  // The loop goes one past the last backslash so the final part is taken. For example,
  // "\\Software\\\\SetID\\" gives "Software" then "Software\\SetID". An empty key gives no paths.
  for (size_t start = 0; start <= key.size();) {
    // A missing backslash (npos) is clamped to the end of the key.
    const size_t end = std::min(key.find(u'\\', start), key.size());
    if (end > start) {
      if (!path.empty()) path += u'\\';
      path.append(key.substr(start, end - start));
      paths.push_back(path);
    }
    start = end + 1;
  }
  return paths;
}

std::u16string KeyPath(std::u16string_view key) {
  std::vector<std::u16string> paths = KeyPaths(key);
  return paths.empty() ? std::u16string() : std::move(paths.back());
}

uint32_t ReadString(Hive hive, std::u16string_view key, std::u16string_view name, std::u16string* text, View view) {
  Value value;
  if (const uint32_t error = QueryValue(hive, key, name, &value, view); error != winerr::kSuccess) return error;
  // kInvalidData is the 13 the registry answers for a wrong type or size.
  if (value.type != kRegSz) return winerr::kInvalidData;
  // Whole characters only: an odd last byte belongs to none.
  std::u16string characters(value.data.size() / sizeof(char16_t), u'\0');
  // This copies 2n bytes, so for a 7-byte value the 6 bytes of 3 characters are copied and the
  // seventh byte is left out.
  std::copy_n(value.data.begin(), characters.size() * sizeof(char16_t), reinterpret_cast<uint8_t*>(characters.data()));
  // Writers normally store the terminator, but nothing forces them to.
  if (!characters.empty() && characters.back() == u'\0') characters.pop_back();
  *text = std::move(characters);
  return winerr::kSuccess;
}

uint32_t ReadDword(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t* number, View view) {
  Value value;
  if (const uint32_t error = QueryValue(hive, key, name, &value, view); error != winerr::kSuccess) return error;
  if (value.type != kRegDword || value.data.size() != sizeof(uint32_t)) return winerr::kInvalidData;
  // memcpy reads the 4 bytes without any alignment demand on the vector's storage.
  std::memcpy(number, value.data.data(), sizeof(uint32_t));
  return winerr::kSuccess;
}

uint32_t WriteString(Hive hive, std::u16string_view key, std::u16string_view name, std::u16string_view text,
                     View view) {
  // "ab" is stored as 3 code units, 6 bytes, including the terminator that ReadString strips.
  const std::u16string terminated = std::u16string(text) + u'\0';
  const auto* bytes = reinterpret_cast<const uint8_t*>(terminated.data());
  return WriteValue(hive, key, name, kRegSz, std::span(bytes, terminated.size() * sizeof(char16_t)), view);
}

uint32_t WriteDword(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t number, View view) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&number);
  // The 4 bytes are the number in the host's byte order, the same order ReadDword copies back.
  return WriteValue(hive, key, name, kRegDword, std::span(bytes, sizeof number), view);
}

}  // namespace platform::registry
