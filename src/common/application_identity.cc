/*
 * Names an application for display, and derives its numeric id by hashing its path with FNV-1.
 */
#include "common/application_identity.h"

#include "common/text_utils.h"

namespace common {
namespace {

constexpr uint32_t kFnvOffsetBasis = 0x811c9dc5;
constexpr uint32_t kFnvPrime = 16777619;
constexpr const char16_t* kUnnamed = u"[null]";

}  // namespace

std::u16string ApplicationName(const char16_t* display_name, const char16_t* process_path) {
  // An empty display name counts as missing, so the name falls through to the path.
  if (display_name != nullptr && *display_name != u'\0') return display_name;
  if (process_path == nullptr || *process_path == u'\0') return kUnnamed;
  return std::u16string(FileNamePart(process_path));
}

uint32_t ApplicationId(const char16_t* process_path) {
  if (process_path == nullptr) return 0;
  uint32_t hash = kFnvOffsetBasis;
  for (const char16_t* unit = process_path; *unit != u'\0'; ++unit) {
    // Little-endian: the low byte first.
    for (const auto byte : {static_cast<uint8_t>(*unit & 0xFF), static_cast<uint8_t>(*unit >> 8)}) {
      hash = (hash * kFnvPrime) ^ byte;
    }
  }
  return hash;
}

std::u16string ApplicationIdText(const char16_t* process_path) {
  return ToDecimal(static_cast<uint64_t>(ApplicationId(process_path)));
}

}  // namespace common
