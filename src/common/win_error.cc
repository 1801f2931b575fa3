/*
 * Implements the win_error category. Messages come from the platform's system error text, with a
 * fallback. The sorted kPortable table maps some Windows numbers to portable std::errc conditions,
 * found by binary search. win_category hands out one function-local static instance, and
 * make_win_error_code and throw_win_error build their codes and exceptions on it. kPortable must
 * stay sorted by number without repeats, because lower_bound relies on that order.
 */
#include "common/win_error.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/error_text.h"

namespace winapi {
namespace details {
namespace {

// The Windows numbers the standard library maps to portable conditions, sorted by number.
constexpr std::pair<uint32_t, std::errc> kPortable[] = {
    {1, std::errc::function_not_supported},           // ERROR_INVALID_FUNCTION
    {2, std::errc::no_such_file_or_directory},        // ERROR_FILE_NOT_FOUND
    {3, std::errc::no_such_file_or_directory},        // ERROR_PATH_NOT_FOUND
    {4, std::errc::too_many_files_open},              // ERROR_TOO_MANY_OPEN_FILES
    {5, std::errc::permission_denied},                // ERROR_ACCESS_DENIED
    {6, std::errc::invalid_argument},                 // ERROR_INVALID_HANDLE
    {8, std::errc::not_enough_memory},                // ERROR_NOT_ENOUGH_MEMORY
    {14, std::errc::not_enough_memory},               // ERROR_OUTOFMEMORY
    {15, std::errc::no_such_device},                  // ERROR_INVALID_DRIVE
    {16, std::errc::permission_denied},               // ERROR_CURRENT_DIRECTORY
    {17, std::errc::cross_device_link},               // ERROR_NOT_SAME_DEVICE
    {19, std::errc::permission_denied},               // ERROR_WRITE_PROTECT
    {21, std::errc::resource_unavailable_try_again},  // ERROR_NOT_READY
    {32, std::errc::permission_denied},               // ERROR_SHARING_VIOLATION
    {33, std::errc::no_lock_available},               // ERROR_LOCK_VIOLATION
    {50, std::errc::not_supported},                   // ERROR_NOT_SUPPORTED
    {80, std::errc::file_exists},                     // ERROR_FILE_EXISTS
    {82, std::errc::permission_denied},               // ERROR_CANNOT_MAKE
    {87, std::errc::invalid_argument},                // ERROR_INVALID_PARAMETER
    {109, std::errc::broken_pipe},                    // ERROR_BROKEN_PIPE
    {112, std::errc::no_space_on_device},             // ERROR_DISK_FULL
    {123, std::errc::no_such_file_or_directory},      // ERROR_INVALID_NAME
    {142, std::errc::device_or_resource_busy},        // ERROR_BUSY_DRIVE
    {145, std::errc::directory_not_empty},            // ERROR_DIR_NOT_EMPTY
    {161, std::errc::no_such_file_or_directory},      // ERROR_BAD_PATHNAME
    {170, std::errc::device_or_resource_busy},        // ERROR_BUSY
    {183, std::errc::file_exists},                    // ERROR_ALREADY_EXISTS
    {206, std::errc::filename_too_long},              // ERROR_FILENAME_EXCED_RANGE
    {267, std::errc::not_a_directory},                // ERROR_DIRECTORY
    {995, std::errc::operation_canceled},             // ERROR_OPERATION_ABORTED
    {1460, std::errc::timed_out},                     // ERROR_TIMEOUT
};

}  // namespace

std::string win_error_category::message(int code) const {
  // Stored codes come from a uint32_t cast to int, so this cast restores the original number; for
  // example, int -1 reads back as 4294967295.
  const auto number = static_cast<uint32_t>(code);  // Windows numbers are unsigned
  std::optional<std::string> text = platform::SystemErrorText(number);
  // With no system text, the fallback gives "unknown error " and the unsigned decimal number, so a
  // number such as 4294967295 never prints as negative.
  return text ? std::move(*text) : "unknown error " + std::to_string(number);
}

std::error_condition win_error_category::default_error_condition(int code) const noexcept {
  const auto number = static_cast<uint32_t>(code);
  // The comparator orders by table number only. For example, 5 lands on {5, permission_denied},
  // while 7 lands on {8, ...}, whose number does not match.
  const auto* found = std::lower_bound(std::begin(kPortable), std::end(kPortable), number,
                                       [](const auto& entry, uint32_t wanted) { return entry.first < wanted; });
  if (found != std::end(kPortable) && found->first == number) return std::make_error_condition(found->second);
  // An unmatched number keeps this category, so it compares equal only to conditions built from
  // this same category and number.
  return {code, *this};
}

}  // namespace details

const std::error_category& win_category() noexcept {
  // The static is initialised once, thread-safely. Categories compare by address, so every code
  // must share this single object.
  static const details::win_error_category category;
  return category;
}

std::error_code make_win_error_code(uint32_t code) noexcept {
  // A number above INT_MAX becomes a negative int here; message and default_error_condition cast
  // it back to uint32_t.
  return std::error_code(static_cast<int>(code), win_category());
}

void throw_win_error(uint32_t code, const char* what) { throw std::system_error(make_win_error_code(code), what); }

}  // namespace winapi
