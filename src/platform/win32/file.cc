#include "platform/file.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <aclapi.h>

#include <algorithm>

#include "host/errors.h"
#include "platform/win32/host_export.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

HANDLE NativeHandle(intptr_t native) { return reinterpret_cast<HANDLE>(native); }

// The error the host wants `operation` on `path` to fail with, or 0.
uint32_t InjectedFault(const char* operation, const std::u16string& path) {
  static const auto hook = win32::HostExport<BrenwickFileFaultFn>(kBrenwickFileFaultSymbol);
  return hook != nullptr ? hook(operation, path.c_str()) : winerr::kSuccess;
}

// Owns one handle of the system.
class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

File File::OpenForWrite(const std::u16string& path, Disposition disposition, uint32_t* error) {
  if ((*error = InjectedFault("open_for_write", path)) != winerr::kSuccess) return File();
  // WRITE_DAC: a file written to replace another takes that file's permissions (CopyPermissionsOf).
  DWORD access = GENERIC_WRITE | WRITE_DAC;
  DWORD creation = CREATE_ALWAYS;
  switch (disposition) {
    case Disposition::kCreateAlways: break;
    case Disposition::kCreateNew: creation = CREATE_NEW; break;
    case Disposition::kAppend:
      // Append-only access: the system puts every write at the end, so that writers never interleave.
      access = FILE_APPEND_DATA;
      creation = OPEN_ALWAYS;
      break;
  }
  const HANDLE handle = CreateFileW(win32::Wide(path), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return File();
  }
  *error = winerr::kSuccess;
  return File(reinterpret_cast<intptr_t>(handle));
}

uint32_t File::Write(const void* data, size_t size, size_t* written) {
  *written = 0;
  if (!IsOpen()) return winerr::kInvalidHandle;
  const auto* bytes = static_cast<const char*>(data);
  while (*written < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - *written, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(NativeHandle(native_), bytes + *written, chunk, &n, nullptr)) return GetLastError();
    *written += n;
  }
  return winerr::kSuccess;
}

uint32_t File::Flush() {
  if (!IsOpen()) return winerr::kInvalidHandle;
  return FlushFileBuffers(NativeHandle(native_)) ? winerr::kSuccess : GetLastError();
}

uint32_t File::Close() {
  if (!IsOpen()) return winerr::kSuccess;
  return CloseHandle(NativeHandle(std::exchange(native_, kClosed))) ? winerr::kSuccess : GetLastError();
}

uint32_t File::CopyPermissionsOf(const std::u16string& path) {
  if (!IsOpen()) return winerr::kInvalidHandle;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::u16string name = path;
  const DWORD read = GetNamedSecurityInfoW(reinterpret_cast<wchar_t*>(name.data()), SE_FILE_OBJECT,
                                           DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr, &descriptor);
  if (read == ERROR_FILE_NOT_FOUND || read == ERROR_PATH_NOT_FOUND) return winerr::kSuccess;
  if (read != ERROR_SUCCESS) return read;
  const DWORD written =
      SetSecurityInfo(NativeHandle(native_), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
  LocalFree(descriptor);
  return written;
}

bool IsExistingFile(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(win32::Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

uint32_t ReadRegularFile(const std::u16string& path, size_t max_bytes, std::vector<uint8_t>* bytes) {
  bytes->clear();
  // Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS, so a folder fails here already; devices and
  // pipes open and are told apart by their type.
  const UniqueHandle file(CreateFileW(win32::Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return GetLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return winerr::kAccessDenied;
  }
  const uint64_t size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  if (size > max_bytes) return winerr::kFileTooLarge;
  // Read up to one byte more than allowed: a file that grew since it was measured is refused too.
  std::vector<uint8_t> content(static_cast<size_t>(size) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      if (content.size() > max_bytes) return winerr::kFileTooLarge;
      content.resize(std::min(content.size() * 2, max_bytes + 1));
    }
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - filled, 1u << 30));
    if (!ReadFile(file.get(), content.data() + filled, chunk, &n, nullptr)) return GetLastError();
    if (n == 0) break;
    filled += n;
  }
  if (filled > max_bytes) return winerr::kFileTooLarge;
  content.resize(filled);
  *bytes = std::move(content);
  return winerr::kSuccess;
}

std::u16string FollowLinks(const std::u16string& path) {
  const UniqueHandle file(CreateFileW(win32::Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return path;
  std::wstring final_path(32767, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file.get(), final_path.data(), static_cast<DWORD>(final_path.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= final_path.size()) return path;
  std::u16string followed = win32::Text(final_path.data(), length);
  // The answer carries the long-path prefix "\\?\", which the product's paths never do.
  if (followed.starts_with(u"\\\\?\\")) followed.erase(0, 4);
  return followed;
}

uint32_t RenameReplacing(const std::u16string& from, const std::u16string& to) {
  if (const uint32_t fault = InjectedFault("rename", to)) return fault;
  // Write-through: the call returns once the rename is on the device, which is what flushing the
  // folder gives elsewhere.
  if (!MoveFileExW(win32::Wide(from), win32::Wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return GetLastError();
  }
  return winerr::kSuccess;
}

uint32_t RemoveFile(const std::u16string& path) {
  return DeleteFileW(win32::Wide(path)) ? winerr::kSuccess : GetLastError();
}

}  // namespace platform
