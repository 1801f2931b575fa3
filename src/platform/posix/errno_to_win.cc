/*
 * Maps errno values onto the Windows error numbers the product reports, one switch case each.
 * Numbers the rest of the product uses come from winerr; the ones only this mapping needs are
 * local constants.
 */
#include "platform/posix/errno_to_win.h"

#include <cerrno>

#include "host/errors.h"

namespace platform::posix {
namespace {

// Numbers only this translation produces.
constexpr uint32_t kTooManyOpenFiles = 4;
constexpr uint32_t kNotSameDevice = 17;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kFileExists = 80;
constexpr uint32_t kBrokenPipe = 109;
constexpr uint32_t kDiskFull = 112;
constexpr uint32_t kDirNotEmpty = 145;
constexpr uint32_t kFileNameTooLong = 206;
constexpr uint32_t kIoDevice = 1117;

}  // namespace

uint32_t WinErrorFromErrno(int errno_value) {
  switch (errno_value) {
    case 0: return winerr::kSuccess;
    case ENOENT: return winerr::kFileNotFound;
    case ENOTDIR: return winerr::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return winerr::kAccessDenied;  // Windows denies opening a folder as a file
    case EBADF: return winerr::kInvalidHandle;
    case ENOMEM: return winerr::kOutOfMemory;
    case EINVAL: return winerr::kInvalidParameter;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EXDEV: return kNotSameDevice;
    case EBUSY:
    // A busy device, or an executable being written while it runs, reads as a sharing violation
    // (32).
    case ETXTBSY: return kSharingViolation;
    case EEXIST: return kFileExists;
    case EPIPE: return kBrokenPipe;
    case ENOSPC:
    case EDQUOT:
    // An exhausted quota and a file too big for the file system both read as a full disk (112).
    case EFBIG: return kDiskFull;
    case ENOTEMPTY: return kDirNotEmpty;
    case ENAMETOOLONG: return kFileNameTooLong;
    case EIO: return kIoDevice;
    // Any errno not listed, ENOSYS for one, falls to the general failure the header names (31).
    default: return winerr::kGenFailure;
  }
}

}  // namespace platform::posix
