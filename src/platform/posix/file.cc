#include "platform/file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/errors.h"
#include "platform/posix/errno_to_win.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string NativePath(const std::u16string& path) { return Utf16ToUtf8(path); }

uint32_t LastError() { return posix::WinErrorFromErrno(errno); }

// The error the host wants `operation` on `path` to fail with, or 0.
uint32_t InjectedFault(const char* operation, const std::u16string& path) {
  static const auto hook = reinterpret_cast<BrenwickFileFaultFn>(dlsym(RTLD_DEFAULT, kBrenwickFileFaultSymbol));
  return hook != nullptr ? hook(operation, path.c_str()) : winerr::kSuccess;
}

// A rename is durable once the folder that holds the new name is on the device.
uint32_t FlushFolderOf(const std::u16string& path) {
  if (const uint32_t fault = InjectedFault("flush_folder", path)) return fault;
  const std::filesystem::path folder = std::filesystem::path(NativePath(path)).parent_path();
  const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return LastError();
  const uint32_t result = fsync(descriptor) == 0 ? winerr::kSuccess : LastError();
  close(descriptor);
  return result;
}

}  // namespace

File File::OpenForWrite(const std::u16string& path, Disposition disposition, uint32_t* error) {
  if ((*error = InjectedFault("open_for_write", path)) != winerr::kSuccess) return File();
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  switch (disposition) {
    case Disposition::kCreateAlways: flags |= O_TRUNC; break;
    case Disposition::kCreateNew: flags |= O_EXCL; break;
    case Disposition::kAppend: flags |= O_APPEND; break;
  }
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

bool IsExistingFile(const std::u16string& path) {
  struct stat status {};
  return !path.empty() && stat(Utf16ToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

uint32_t ReadRegularFile(const std::u16string& path, size_t max_bytes, std::vector<uint8_t>* bytes) {
  bytes->clear();
  // Non-blocking, so that a FIFO without a writer answers at once instead of waiting for one.
  const int descriptor = open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return LastError();
  const struct Closer {
    int descriptor;
    ~Closer() { close(descriptor); }
  } closer{descriptor};
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return LastError();
  if (!S_ISREG(status.st_mode)) return winerr::kAccessDenied;
  if (static_cast<uint64_t>(status.st_size) > max_bytes) return winerr::kFileTooLarge;
  // Read up to one byte more than allowed: a file that grew since it was measured is refused too.
  std::vector<uint8_t> content(static_cast<size_t>(status.st_size) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      if (content.size() > max_bytes) return winerr::kFileTooLarge;
      content.resize(std::min(content.size() * 2, max_bytes + 1));
    }
    const ssize_t n = read(descriptor, content.data() + filled, content.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  if (filled > max_bytes) return winerr::kFileTooLarge;
  content.resize(filled);
  *bytes = std::move(content);
  return winerr::kSuccess;
}

uint32_t File::CopyPermissionsOf(const std::u16string& path) {
  if (!IsOpen()) return winerr::kInvalidHandle;
  struct stat status {};
  if (stat(NativePath(path).c_str(), &status) != 0) return errno == ENOENT ? winerr::kSuccess : LastError();
  return fchmod(static_cast<int>(native_), status.st_mode & 07777) == 0 ? winerr::kSuccess : LastError();
}

std::u16string FollowLinks(const std::u16string& path) {
  std::error_code error;
  const std::filesystem::path followed = std::filesystem::weakly_canonical(NativePath(path), error);
  return error ? path : Utf8ToUtf16(followed.string());
}

uint32_t RenameReplacing(const std::u16string& from, const std::u16string& to) {
  if (const uint32_t fault = InjectedFault("rename", to)) return fault;
  if (std::rename(NativePath(from).c_str(), NativePath(to).c_str()) != 0) return LastError();
  // The new file is in place: a folder that cannot be flushed only makes the rename less durable.
  (void)FlushFolderOf(to);
  return winerr::kSuccess;
}

uint32_t RemoveFile(const std::u16string& path) {
  return unlink(NativePath(path).c_str()) == 0 ? winerr::kSuccess : LastError();
}

}  // namespace platform
