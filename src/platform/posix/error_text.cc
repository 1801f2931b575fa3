/*
 * Answers Windows message texts from one fixed table sorted by error number and searched by binary
 * search. A number missing from the table answers nothing, as on a system that has no message for
 * it. The sort order is checked when the code is compiled, so an entry added out of order stops
 * the build instead of making lookups miss.
 */
#include "platform/error_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace platform {
namespace {

// One table row: an error number and its message. The message is a view of a string literal, so
// the whole table can stay constexpr.
struct ErrorText {
  uint32_t code;
  std::string_view text;
};

// The Windows messages of the numbers this program and its file and registry layers report, sorted by
// number. Numbers outside the table have no message, as on a system without the message.
constexpr auto kTexts = std::to_array<ErrorText>({
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {17, "The system cannot move the file to a different disk drive."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {145, "The directory is not empty."},
    {160, "One or more arguments are not correct."},
    {170, "The requested resource is in use."},
    {183, "Cannot create a file when that file already exists."},
    {193, "%1 is not a valid Win32 application."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {632, "The requested interface is not supported."},
    {1015,
     "The registry is corrupted. The structure of one of the files containing registry data is corrupted, or "
     "the system's memory image of the file is corrupted, or the file could not be recovered because the "
     "alternate copy or log was absent or corrupted."},
    {1016,
     "An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, or "
     "write out, or flush, one of the files that contain the system's image of the registry."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1168, "Element not found."},
    {1223, "The operation was canceled by the user."},
    {1460, "This operation returned because the timeout period expired."},
    {1627, "Function failed during execution."},
});

// The projection compares codes only. Duplicate codes would pass this check, and the search would
// then find the first of them.
static_assert(std::ranges::is_sorted(kTexts, {}, &ErrorText::code), "kTexts is searched by binary search");

}  // namespace

// lower_bound finds the first row whose code is not below `code`. For example, code 7 lands on the
// row for 8, whose code differs, so nothing is answered.
std::optional<std::string> SystemErrorText(uint32_t code) {
  const auto* found = std::ranges::lower_bound(kTexts, code, {}, &ErrorText::code);
  // Past the end covers every code above 1627, the table's last row.
  if (found == kTexts.end() || found->code != code) return std::nullopt;
  // Copies the literal into an owned string; an insert such as the %1 in the message for 193 is
  // kept as written.
  return std::string(found->text);
}

}  // namespace platform
