#pragma once
// Replacing a file as a whole (state files): the new content goes to a temporary file in the same
// folder, is flushed to the device and renamed over the old file. Readers and a crash see the old
// file or the new one, never a part of the new one; a failure at any step leaves the old file as it was
// and removes the temporary file. The new file keeps the old one's permissions, and a link is written
// through: the file it names is replaced and the link stays.

#include <cstddef>
#include <span>
#include <string>
#include <system_error>

#include "platform/file.h"

namespace common {

// Builds the new content of one file in parts. Nothing replaces the old file until Commit succeeds; a
// writer dropped uncommitted, or after a failure, removes its temporary file. One thread at a time.
class AtomicFileWriter {
 public:
  // Creates the temporary file beside `path`; a missing folder gives error 3 (path not found).
  AtomicFileWriter(std::u16string path, std::error_code& error);
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter() { Discard(); }

  // Appends `bytes`. After a failure the writer has discarded its work; later calls fail with 6.
  void Write(std::span<const std::byte> bytes, std::error_code& error);
  // Flushes the new content and renames it over the old file. A writer commits once.
  void Commit(std::error_code& error);

 private:
  void Discard();

  std::u16string path_;
  std::u16string temporary_path_;  // empty once renamed or removed
  platform::File file_;
};

// Replaces the file at `path` with `bytes` through an AtomicFileWriter. `error` is cleared on success.
void WriteFileAtomically(const std::u16string& path, std::span<const std::byte> bytes, std::error_code& error);

}  // namespace common
