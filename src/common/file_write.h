#pragma once
// Writing a whole buffer to an open file, reporting failure as a windows-category error code.

#include <cstddef>
#include <span>
#include <system_error>

#include "platform/file.h"

namespace common {

// Writes all of `bytes` at the file's current position. On success `error` is cleared and the count of
// bytes is answered; on failure (no file open, device full, ...) `error` holds the platform's error and
// 0 is answered, whatever part of the buffer reached the file.
size_t WriteFileBytes(platform::File& file, std::span<const std::byte> bytes, std::error_code& error);

}  // namespace common
