/*
 * Reads and changes the process environment through the C library's getenv, setenv and unsetenv.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // The value is copied out at once, so later changes to the environment leave the answer
  // unchanged.
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
  // Only nullopt removes the variable; a present value, even an empty one, is set and replaces any
  // value already there.
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace platform
