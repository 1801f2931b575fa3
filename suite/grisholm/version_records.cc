/*
 * Looks up a file's version information in the JSON document named by an environment variable, and
 * checks the whole document on every lookup. ReadVersionRecord reads the file and hands its bytes
 * to FindVersionRecord, which parses them, checks every entry and compares names with
 * SameFileName.
 */
#include "version_records.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "host/errors.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/text.h"

namespace grisholm {
namespace {

// Only A to Z fold: 'E' (0x45) becomes 'e' (0x65). Other letters, accented ones included, must
// match exactly.
char16_t FoldAscii(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

bool SameFileName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

constexpr VersionLookup kUnreadable{winerr::kInvalidData, std::nullopt};

}  // namespace

VersionLookup FindVersionRecord(std::span<const uint8_t> bytes, std::u16string_view path) {
  if (bytes.size() > kMaxDocumentBytes) return kUnreadable;
  // Parsed without exceptions: malformed JSON yields a discarded value, which is not an object and
  // so reports unreadable.
  const auto document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!document.is_object()) return kUnreadable;
  const auto files = document.find("files");
  if (files == document.end()) return {};
  if (!files->is_object()) return kUnreadable;
  // Every entry is checked, not only the one asked for: a broken document is broken for every file.
  VersionLookup found;
  for (const auto& [name, fields] : files->items()) {
    if (!fields.is_object()) return kUnreadable;
    std::optional<std::u16string> description;
    if (const auto field = fields.find("FileDescription"); field != fields.end()) {
      if (!field->is_string()) return kUnreadable;
      description = platform::Utf8ToUtf16(field->get_ref<const std::string&>());
      if (description->size() > kMaxDescriptionLength) return kUnreadable;
    }
    // Only the first match in the object's iteration order is kept, so of two names that differ
    // only in case, the later one is ignored.
    if (found.result != winerr::kSuccess && SameFileName(platform::Utf8ToUtf16(name), path)) {
      found = {winerr::kSuccess, std::move(description)};
    }
  }
  return found;
}

VersionLookup ReadVersionRecord(std::u16string_view path) {
  const auto document_path = platform::GetEnvironmentVariable(kFileVersionsVariable);
  if (!document_path || document_path->empty()) return {};
  std::vector<uint8_t> bytes;
  const uint32_t read = platform::ReadRegularFile(platform::Utf8ToUtf16(*document_path), kMaxDocumentBytes, &bytes);
  // A missing document means no file has version information; any other read failure makes the
  // document unreadable.
  if (read == winerr::kFileNotFound || read == winerr::kPathNotFound) return {};
  if (read != winerr::kSuccess) return kUnreadable;
  return FindVersionRecord(bytes, path);
}

}  // namespace grisholm
