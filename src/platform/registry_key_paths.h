#pragma once
// Key paths as the registry parses them, for the registry's backends.

#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// The paths of a key and of the keys above it, shortest first. Empty parts are skipped, so
// "\\Software\\\\SetID\\" is the key "Software\\SetID"; the hive itself has no path.
std::vector<std::u16string> KeyPaths(std::u16string_view key);

// The key's own path: the last of KeyPaths, or empty for the hive.
std::u16string KeyPath(std::u16string_view key);

}  // namespace platform::registry
