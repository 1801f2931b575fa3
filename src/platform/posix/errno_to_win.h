#pragma once
// Translates the C library's errno values into the Windows error numbers the product reports.

#include <cstdint>

namespace platform::posix {

// The Windows number for `errno_value`; 31 (general failure) for values without a counterpart.
uint32_t WinErrorFromErrno(int errno_value);

}  // namespace platform::posix
