#include "platform/posix/registry_path.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/registry.h"

namespace platform::posix {
namespace {

// The host may start answering (or export the function from a library loaded later), so the symbol is
// looked up on every call; one lookup costs far less than opening the database.
const char* HostChoice() {
  const auto hook = reinterpret_cast<BrenwickRegistryPathFn>(dlsym(RTLD_DEFAULT, kBrenwickRegistryPathSymbol));
  return hook != nullptr ? hook() : nullptr;
}

const char* NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::string HomeFolder() {
  if (const char* home = NonEmptyVariable("HOME")) return home;
  // Services and some containers run without HOME; the account database still knows the folder.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

std::string ConfigFolder() {
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (const char* config = NonEmptyVariable("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') return config;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

}  // namespace

std::string RegistryDatabasePath() {
  if (const char* chosen = HostChoice(); chosen != nullptr && chosen[0] != '\0') return chosen;
  if (const char* variable = NonEmptyVariable("BRENWICK_REGISTRY_DB")) return variable;
  const std::string config = ConfigFolder();
  return config.empty() ? std::string() : config + "/brenwick/registry.db";
}

}  // namespace platform::posix
