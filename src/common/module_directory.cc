/*
 * Answers the folder part of this module's path, or kBadModulePath when no path can be read.
 */
#include "common/module_directory.h"

#include "platform/module.h"

namespace common {

std::u16string GetModuleDirectory() {
  uint32_t error = 0;
  std::u16string path = platform::ThisModulePath(&error);
  if (path.empty()) return kBadModulePath;
  const size_t separator = path.rfind(platform::kPathSeparator);
  // Keeping separator + 1 characters retains the trailing separator.
  if (separator != std::u16string::npos) path.resize(separator + 1);
  return path;
}

}  // namespace common
