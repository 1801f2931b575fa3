#include "common/win_error.h"

#include <optional>

#include "platform/error_text.h"

namespace winapi {
namespace details {

std::string win_error_category::message(int code) const {
  const auto number = static_cast<uint32_t>(code);  // Windows numbers are unsigned
  std::optional<std::string> text = platform::SystemErrorText(number);
  return text ? std::move(*text) : "unknown error " + std::to_string(number);
}

}  // namespace details

const std::error_category& win_category() noexcept {
  static const details::win_error_category category;
  return category;
}

std::error_code make_win_error_code(uint32_t code) noexcept {
  return std::error_code(static_cast<int>(code), win_category());
}

void throw_win_error(uint32_t code, const char* what) { throw std::system_error(make_win_error_code(code), what); }

}  // namespace winapi
