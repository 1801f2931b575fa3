#pragma once
// The security identifier of the process's user, as text: what names the user's own bus endpoints.

#include <string>
#include <system_error>

namespace msgbus {

// "S-1-..."; empty with `error` set (the windows category) when it cannot be read, else `error` is
// cleared.
std::string user_sid_string(std::error_code& error);

}  // namespace msgbus
