#include "platform/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "host/errors.h"
#include "platform/posix/errno_to_win.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string NativePath(const std::u16string& path) { return Utf16ToUtf8(path); }

uint32_t LastError() { return posix::WinErrorFromErrno(errno); }

// A rename is durable once the folder that holds the new name is on the device.
uint32_t FlushFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return LastError();
  const uint32_t error = fsync(descriptor) == 0 ? winerr::kSuccess : LastError();
  close(descriptor);
  return error;
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    native_ = std::exchange(other.native_, kClosed);
  }
  return *this;
}

File File::OpenForWrite(const std::u16string& path, Disposition disposition, uint32_t* error) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (disposition == Disposition::kCreateNew ? O_EXCL : O_TRUNC);
  const int descriptor = open(NativePath(path).c_str(), flags, 0666);
  if (descriptor < 0) {
    // With O_CREAT only a missing folder on the way makes the name unknown.
    *error = errno == ENOENT ? winerr::kPathNotFound : LastError();
    return File();
  }
  *error = winerr::kSuccess;
  return File(descriptor);
}

uint32_t File::Write(const void* data, size_t size, size_t* written) {
  *written = 0;
  if (!IsOpen()) return winerr::kInvalidHandle;
  const auto* bytes = static_cast<const char*>(data);
  while (*written < size) {
    const ssize_t n = write(static_cast<int>(native_), bytes + *written, size - *written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    *written += static_cast<size_t>(n);
  }
  return winerr::kSuccess;
}

uint32_t File::Flush() {
  if (!IsOpen()) return winerr::kInvalidHandle;
  return fsync(static_cast<int>(native_)) == 0 ? winerr::kSuccess : LastError();
}

uint32_t File::Close() {
  if (!IsOpen()) return winerr::kSuccess;
  // The descriptor is gone after close() whatever it answers, so it is never closed twice.
  const int result = close(static_cast<int>(std::exchange(native_, kClosed)));
  return result == 0 || errno == EINTR ? winerr::kSuccess : LastError();
}

uint32_t RenameReplacing(const std::u16string& from, const std::u16string& to) {
  const std::string target = NativePath(to);
  if (std::rename(NativePath(from).c_str(), target.c_str()) != 0) return LastError();
  return FlushFolderOf(target);
}

uint32_t RemoveFile(const std::u16string& path) {
  return unlink(NativePath(path).c_str()) == 0 ? winerr::kSuccess : LastError();
}

}  // namespace platform
