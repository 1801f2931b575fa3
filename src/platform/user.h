#pragma once
// The identity of the user the process runs as.

#include <cstdint>
#include <string>

namespace platform {

// The string form of the security identifier of the process's user ("S-1-5-21-..."); on Linux the
// form Windows gives Unix users, "S-1-22-1-" and the user's number. Empty with `*error` set to the
// Windows error number of the failing step.
std::string CurrentUserSid(uint32_t* error);

}  // namespace platform
