#pragma once
// Files written by the product (state files and the like). Paths are the product's UTF-16 paths.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One file opened for writing; closed when the holder is emptied. A holder is used by one thread at a time.
class File {
 public:
  enum class Disposition {
    kCreateAlways,  // create, or truncate the file that exists
    kCreateNew,     // create; answer 80 (file exists) when the name is taken
    kAppend,        // create, or keep the file that exists; every write lands at its end in one piece
  };

  File() = default;
  File(File&& other) noexcept : native_(std::exchange(other.native_, kClosed)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      native_ = std::exchange(other.native_, kClosed);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  // Opens `path` for writing. A missing folder answers 3 (path not found), as on Windows.
  static File OpenForWrite(const std::u16string& path, Disposition disposition, uint32_t* error);

  bool IsOpen() const { return native_ != kClosed; }

  // Writes all `size` bytes at the current position, going on after short writes; `*written` counts the
  // bytes that reached the file, also on failure. A holder without a file answers 6 (invalid handle).
  uint32_t Write(const void* data, size_t size, size_t* written);
  // Pushes what was written to the storage device.
  uint32_t Flush();
  // Gives the file the permissions of the file at `path`; nothing (and 0) when there is none there.
  uint32_t CopyPermissionsOf(const std::u16string& path);
  // Closes the file and answers the error the close reports (a write the system had deferred can fail
  // here); 0 when nothing is open.
  uint32_t Close();

 private:
  static constexpr intptr_t kClosed = -1;
  explicit File(intptr_t native) : native_(native) {}
  intptr_t native_ = kClosed;  // the system's file descriptor or handle
};

// Reads the whole regular file at `path` into `*bytes`, never blocking on the open (a FIFO, a device):
// anything but a regular file (a folder, a FIFO, a device, through links too) answers 5 (access
// denied), a file of more than `max_bytes` answers 223 (file too large) and nothing is read. `*bytes` is
// left empty on failure.
uint32_t ReadRegularFile(const std::u16string& path, size_t max_bytes, std::vector<uint8_t>* bytes);

// Whether `path` names a regular file (through links too); a folder, a device or nothing is none.
bool IsExistingFile(const std::u16string& path);

// The file a path names once its links are followed (the path itself when it is no link, or names
// nothing).
std::u16string FollowLinks(const std::u16string& path);

// Renames `from` to `to`, replacing a file at `to` in one step. Answers the rename's result: once the
// rename succeeded the new file is in place, and a failure to make the rename durable afterwards (to
// flush the folder) does not undo it.
uint32_t RenameReplacing(const std::u16string& from, const std::u16string& to);

// Removes the file at `path`.
uint32_t RemoveFile(const std::u16string& path);

// A host (a test) may make file operations fail on demand, whoever the user is: when the process exports
// this C function, every operation below asks it first and fails with the Windows error number it
// answers (0: carry on). Operations: "open_for_write" (File::OpenForWrite), "rename" (RenameReplacing)
// and "flush_folder" (RenameReplacing's flush of the folder after the rename). Looked up once.
using BrenwickFileFaultFn = uint32_t (*)(const char* operation, const char16_t* path);
inline constexpr const char* kBrenwickFileFaultSymbol = "BrenwickFileFault";

}  // namespace platform
