#pragma once
// The process's environment variables (inherited by the programs the process starts).

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> GetEnvironmentVariable(const std::string& name);
// Sets `name` to `value`, or removes it when `value` is empty.
void SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

}  // namespace platform
