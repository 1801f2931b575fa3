// The utilities library stand-in's version document with any bytes, asked about a few paths. A
// document is answered whole or refused whole: a description comes only with a file found, and is
// never longer than the limit.

#include <cstddef>
#include <cstdint>
#include <span>

#include "suite/grisholm/version_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char16_t* path : {u"C:\\Apps\\editor.exe", u"a", u""}) {
    const grisholm::VersionLookup lookup = grisholm::FindVersionRecord(std::span<const uint8_t>(data, size), path);
    if (lookup.result != 0 && lookup.result != 2 && lookup.result != 13) __builtin_trap();
    if (lookup.result != 0 && lookup.description.has_value()) __builtin_trap();
    if (lookup.description && lookup.description->size() > grisholm::kMaxDescriptionLength) __builtin_trap();
  }
  return 0;
}
