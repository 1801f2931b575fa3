/*
 * Writes a file by creating a uniquely named temporary file beside the target, filling it, then
 * flushing, closing and renaming it over the target. AtomicFileWriter holds both paths. Discard is
 * the single cleanup path, called on each failure and by the destructor. An empty temporary path
 * marks that nothing is left to remove. WriteFileAtomically runs the constructor, Write and Commit
 * in that order and stops at the first error.
 */
#include "common/atomic_file.h"

#include <cstdint>
#include <random>

#include "common/file_write.h"
#include "common/win_error.h"
#include "host/errors.h"

namespace common {
namespace {

constexpr uint32_t kFileExists = 80;
// Names are random, so a clash means another writer picked the same one; a few tries settle it.
constexpr int kNameAttempts = 8;

std::u16string TemporaryPathFor(const std::u16string& path) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::random_device source;
  // Two 32-bit draws make 64 random bits, which are written as 16 hex digits, lowest nibble first.
  uint64_t random = (static_cast<uint64_t>(source()) << 32) | source();
  std::u16string name = path + u".tmp-";
  for (int digit = 0; digit < 16; ++digit, random >>= 4) name += kHex[random & 0xF];
  return name;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::u16string path, std::error_code& error)
    : path_(platform::FollowLinks(path)) {
  uint32_t result = kFileExists;
  // kCreateNew fails with 80 when the name already exists, so only that error retries with a fresh
  // name. Any other error, or eight clashes in a row, ends the loop.
  for (int attempt = 0; attempt < kNameAttempts && result == kFileExists; ++attempt) {
    temporary_path_ = TemporaryPathFor(path_);
    file_ = platform::File::OpenForWrite(temporary_path_, platform::File::Disposition::kCreateNew, &result);
  }
  if (result != winerr::kSuccess) {
    temporary_path_.clear();  // nothing was created
    error = winapi::make_win_error_code(result);
    return;
  }
  if (const uint32_t copied = file_.CopyPermissionsOf(path_)) {
    Discard();
    error = winapi::make_win_error_code(copied);
    return;
  }
  error.clear();
}

void AtomicFileWriter::Write(std::span<const std::byte> bytes, std::error_code& error) {
  WriteFileBytes(file_, bytes, error);
  if (error) Discard();
}

void AtomicFileWriter::Commit(std::error_code& error) {
  uint32_t result = file_.Flush();
  if (result == winerr::kSuccess) result = file_.Close();
  if (result == winerr::kSuccess) result = platform::RenameReplacing(temporary_path_, path_);
  if (result != winerr::kSuccess) {
    Discard();
    error = winapi::make_win_error_code(result);
    return;
  }
  temporary_path_.clear();
  error.clear();
}

void AtomicFileWriter::Discard() {
  file_.Close();
  if (!temporary_path_.empty()) platform::RemoveFile(std::exchange(temporary_path_, std::u16string()));
}

void WriteFileAtomically(const std::u16string& path, std::span<const std::byte> bytes, std::error_code& error) {
  AtomicFileWriter writer(path, error);
  if (!error) writer.Write(bytes, error);
  if (!error) writer.Commit(error);
}

}  // namespace common
