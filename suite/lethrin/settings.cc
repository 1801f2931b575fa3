/*
 * Reads the settings file into memory with a size cap and applies its JSON object over a Settings
 * value key by key. Each reader leaves its field as it is when the key is absent and fails on a
 * value of the wrong type, and ApplySettingsJson hands the result to the caller only when every
 * read succeeds.
 */
#include "settings.h"

#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/text.h"

namespace lethrin {
namespace {

using nlohmann::json;

// Reads an unsigned 32-bit key when present; false when it has another type or does not fit.
bool ReadUnsigned(const json& object, const char* key, uint32_t& value) {
  const auto it = object.find(key);
  if (it == object.end()) return true;
  // Negative and fractional numbers fail is_number_unsigned; values above the 32-bit range are
  // refused, not truncated.
  if (!it->is_number_unsigned() || it->get<uint64_t>() > std::numeric_limits<uint32_t>::max()) return false;
  value = it->get<uint32_t>();
  return true;
}

bool ReadBool(const json& object, const char* key, bool& value) {
  const auto it = object.find(key);
  if (it == object.end()) return true;
  if (!it->is_boolean()) return false;
  value = it->get<bool>();
  return true;
}

bool ReadPath(const json& object, const std::filesystem::path& base_folder, std::u16string& value) {
  const auto it = object.find("path");
  if (it == object.end()) return true;
  if (!it->is_string()) return false;
  const std::u16string text = platform::Utf8ToUtf16(it->get<std::string>());
  const std::filesystem::path path(text);
  // An empty path stays empty and means no file; a relative one such as logs/agent.log is joined
  // to the settings file's folder.
  value = text.empty() || path.is_absolute() ? text : (base_folder / path).u16string();
  return true;
}

}  // namespace

uint32_t ReadSettingsFile(const std::filesystem::path& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return logging::kLogResultSettingsMissing;
  // Reading one byte past the limit tells an oversized file from one of exactly 65536 bytes: 65537
  // bytes read is invalid, 65536 is accepted.
  text.resize(kMaxSettingsFileBytes + 1);
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer ends with eofbit and failbit, not badbit, so it is not an
  // error.
  if (file.bad()) return logging::kLogResultSettingsMissing;
  text.resize(static_cast<size_t>(file.gcount()));
  return text.size() > kMaxSettingsFileBytes ? logging::kLogResultSettingsInvalid : 0;
}

uint32_t ApplySettingsJson(std::string_view text, const std::filesystem::path& base_folder, Settings& settings) {
  // With exceptions off, malformed JSON parses to a discarded value, which is not an object and so
  // is reported invalid.
  const json object = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return logging::kLogResultSettingsInvalid;
  Settings next = settings;
  // The chain stops at the first bad key and writes only into the copy, so a failure leaves
  // `settings` unchanged.
  const bool valid = ReadPath(object, base_folder, next.path) && ReadBool(object, "enabled", next.enabled) &&
                     ReadUnsigned(object, "level", next.max_level) && ReadUnsigned(object, "max_size", next.max_size) &&
                     ReadUnsigned(object, "type", next.type) && ReadUnsigned(object, "mode", next.mode) &&
                     ReadUnsigned(object, "depth", next.depth);
  if (!valid) return logging::kLogResultSettingsInvalid;
  settings = std::move(next);
  return 0;
}

}  // namespace lethrin
