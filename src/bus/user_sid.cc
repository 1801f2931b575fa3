/*
 * Reads the current user's SID text and turns the platform's error number into an error_code.
 */
#include "bus/user_sid.h"

#include "common/win_error.h"
#include "platform/user.h"

namespace msgbus {

std::string user_sid_string(std::error_code& error) {
  uint32_t code = 0;
  std::string sid = platform::CurrentUserSid(&code);
  error = winapi::make_win_error_code(code);
  return sid;
}

}  // namespace msgbus
