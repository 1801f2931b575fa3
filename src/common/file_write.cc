/*
 * Writes a buffer through platform::File and turns the platform's result number into a
 * windows-category std::error_code.
 */
#include "common/file_write.h"

#include "common/win_error.h"
#include "host/errors.h"

namespace common {

size_t WriteFileBytes(platform::File& file, std::span<const std::byte> bytes, std::error_code& error) {
  size_t written = 0;
  const uint32_t result = file.Write(bytes.data(), bytes.size(), &written);
  if (result != winerr::kSuccess) {
    error = winapi::make_win_error_code(result);
    return 0;
  }
  error.clear();
  return written;
}

}  // namespace common
