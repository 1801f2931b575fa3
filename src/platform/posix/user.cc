#include "platform/user.h"

#include <unistd.h>

namespace platform {

std::string CurrentUserSid(uint32_t* error) {
  *error = 0;
  // The identifier authority 22, sub-authority 1 is where Windows maps a Unix user's number.
  return "S-1-22-1-" + std::to_string(getuid());
}

}  // namespace platform
