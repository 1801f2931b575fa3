#pragma once
// Windows error numbers as standard error codes and exceptions: the category "windows", whose message
// for a number is the system's text for it.

#include <cstdint>
#include <string>
#include <system_error>

namespace winapi {
namespace details {

class win_error_category final : public std::error_category {
 public:
  constexpr win_error_category() noexcept = default;
  const char* name() const noexcept override { return "windows"; }
  // The system's message for `code`, or "unknown error " and the number (unsigned decimal) when the
  // system has none.
  std::string message(int code) const override;
};

}  // namespace details

// The one instance of the category; codes compare equal only through it.
const std::error_category& win_category() noexcept;

// `code` in the windows category (0 gives an error code that tests false).
std::error_code make_win_error_code(uint32_t code) noexcept;

// Throws std::system_error carrying `code` in the windows category; what() begins with `what`.
[[noreturn]] void throw_win_error(uint32_t code, const char* what);

}  // namespace winapi
