#pragma once
// The version information of the files the product asks the utilities library (suite/grisholm,
// "grisholm.dll") about: kept here and written whole to the library's document on every change, so
// that the product's next read sees it. Starts with no file having version information. Thread-safe.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/mutex.h"

namespace agent {

class FileVersions {
 public:
  // The document the library reads (named by kFileVersionsVariable while the agent runs).
  explicit FileVersions(std::filesystem::path path);
  FileVersions(const FileVersions&) = delete;
  FileVersions& operator=(const FileVersions&) = delete;

  // The file at `path` has version information, with `description` as its description (none: the
  // information has no description).
  void SetDescription(const std::u16string& path, const std::optional<std::u16string>& description) EXCLUDES(mutex_);
  // The file at `path` has no version information any more.
  void Remove(const std::u16string& path) EXCLUDES(mutex_);

  const std::filesystem::path& path() const { return path_; }

 private:
  void Write() const REQUIRES(mutex_);

  const std::filesystem::path path_;
  mutable common::Mutex mutex_;
  std::map<std::u16string, std::optional<std::u16string>> files_ GUARDED_BY(mutex_);
};

// The environment variable that names the document to the library.
inline constexpr const char* kFileVersionsVariable = "BRENWICK_FILE_VERSIONS";

}  // namespace agent
