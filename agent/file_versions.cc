/*
 * Keeps a map from file path to optional description and rewrites the whole JSON document after
 * every change, under the lock. Each write goes to a sibling file ending in .new and is then
 * renamed over the document.
 */
#include "agent/file_versions.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "agent/text.h"

namespace agent {

FileVersions::FileVersions(std::filesystem::path path) : path_(std::move(path)) {
  common::MutexLock lock(mutex_);
  // Writes the empty document at once, so the reader sees no file with version information from
  // the start.
  Write();
}

void FileVersions::SetDescription(const std::u16string& path, const std::optional<std::u16string>& description) {
  common::MutexLock lock(mutex_);
  // Replaces any earlier entry; with no description the file still appears, as an object without
  // FileDescription.
  files_.insert_or_assign(path, description);
  Write();
}

void FileVersions::Remove(const std::u16string& path) {
  common::MutexLock lock(mutex_);
  files_.erase(path);
  Write();
}

// The layout suite/grisholm/version_records.h reads. Replaced in one step: the product may be reading
// it on another thread.
void FileVersions::Write() const {
  // For one file with a description the result is a files object mapping its UTF-8 path to an
  // object holding FileDescription.
  nlohmann::json files = nlohmann::json::object();
  for (const auto& [path, description] : files_) {
    nlohmann::json fields = nlohmann::json::object();
    if (description) fields["FileDescription"] = ToUtf8(*description);
    files[ToUtf8(path)] = std::move(fields);
  }
  const nlohmann::json document = {{"files", std::move(files)}};
  std::filesystem::path written = path_;
  written += ".new";
  std::ofstream(written, std::ios::binary | std::ios::trunc) << document.dump();
  std::error_code ignored;
  // The rename's error is discarded, so Write reports nothing to its callers.
  std::filesystem::rename(written, path_, ignored);
}

}  // namespace agent
