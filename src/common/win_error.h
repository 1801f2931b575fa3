#pragma once
// Windows error numbers as standard error codes and exceptions: the category "win_error", whose
// message for a number is the system's text for it.

#include <cstdint>
#include <string>
#include <system_error>

namespace winapi {
namespace details {

class win_error_category final : public std::error_category {
 public:
  constexpr win_error_category() noexcept = default;
  const char* name() const noexcept override { return "win_error"; }
  // The system's message for `code`, or "unknown error " and the number (unsigned decimal) when the
  // system has none.
  std::string message(int code) const override;
  // The portable condition of the numbers the standard library maps on Windows (2 and 3 are
  // no_such_file_or_directory, 5 permission_denied, ...); any other number stays in this category.
  std::error_condition default_error_condition(int code) const noexcept override;
};

}  // namespace details

// The one instance of the category; codes compare equal only through it.
const std::error_category& win_category() noexcept;

// `code` in the windows category (0 gives an error code that tests false).
std::error_code make_win_error_code(uint32_t code) noexcept;

// Throws std::system_error carrying `code` in the windows category; what() begins with `what`.
[[noreturn]] void throw_win_error(uint32_t code, const char* what);

}  // namespace winapi
