#pragma once
// What the utilities library stand-in knows of files' version information: one JSON document, read
// from the file named by the environment variable BRENWICK_FILE_VERSIONS (the substitute agent sets
// it; agent/file_versions.h writes it) each time an object reads a file's information:
//
//   {"files": {"C:\\Apps\\editor.exe": {"FileDescription": "Text Editor"},
//              "C:\\Apps\\bare.exe": {}}}
//
// A file listed has version information, with its description when "FileDescription" is given; a
// file not listed has none. Paths match as Windows matches file names for this purpose: ignoring the
// letter case of ASCII letters. The document comes from outside the library and is read defensively:
// at most kMaxDocumentBytes, every value's type checked, descriptions at most kMaxDescriptionLength
// units; anything else makes the whole document unreadable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace grisholm {

inline constexpr const char* kFileVersionsVariable = "BRENWICK_FILE_VERSIONS";
inline constexpr size_t kMaxDocumentBytes = 1 << 20;
inline constexpr size_t kMaxDescriptionLength = 4096;

struct VersionLookup {
  // 0 the file has version information; 2 it has none; 13 the document cannot be read.
  uint32_t result = 2;
  std::optional<std::u16string> description;  // only with 0
};

// The version information of `path` in the document `bytes`.
VersionLookup FindVersionRecord(std::span<const uint8_t> bytes, std::u16string_view path);

// The same in the document in force; no variable or no file: no file has version information.
VersionLookup ReadVersionRecord(std::u16string_view path);

}  // namespace grisholm
