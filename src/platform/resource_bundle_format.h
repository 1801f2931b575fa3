#pragma once
// The bundle file format of resource modules on platforms without native resources. All numbers are
// little-endian 32-bit; text is UTF-16LE without terminator:
//
//   "QVRB" version(=1)
//   string_count  { id  char_count  chars... }
//   resource_count { type_chars  type...  name_chars  name...  byte_count  bytes... }
//
// Bundles come from files on disk and are untrusted: readers check every count against what is left.

#include <cstddef>
#include <cstdint>

namespace platform::bundle {

inline constexpr char kMagic[4] = {'Q', 'V', 'R', 'B'};
inline constexpr uint32_t kVersion = 1;
// Upper bounds that no real module reaches; larger counts mark a damaged file.
inline constexpr uint32_t kMaxEntries = 1u << 20;
// A module's file: string tables take a few hundred kilobytes, style modules with their images a few
// megabytes; a larger file is not read.
inline constexpr size_t kMaxFileBytes = 16u << 20;

}  // namespace platform::bundle
