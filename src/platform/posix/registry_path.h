#pragma once
// Where the registry's database file is.

#include <string>

namespace platform::posix {

// The database file for the operation at hand (UTF-8): the host's choice through the exported
// BrenwickRegistryPath, else the environment variable BRENWICK_REGISTRY_DB, else registry.db in the
// folder brenwick of $XDG_CONFIG_HOME or ~/.config. Empty when none of these names a place.
std::string RegistryDatabasePath();

}  // namespace platform::posix
