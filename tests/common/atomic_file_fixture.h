#pragma once
// The atomic-file tests' fixture: a folder of the test's own with the state file in it, and helpers
// to read and write files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/utf.h"
#include "common/win_error.h"
#include "support/file_faults.h"
#include "support/temp_folder.h"

namespace test {

inline std::u16string Path(const std::filesystem::path& path) { return common::Utf8ToUtf16(path.string()); }

inline std::span<const std::byte> Bytes(const std::string& text) { return std::as_bytes(std::span(text)); }

inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteContents(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in the folder: a temporary file left behind shows here.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
  const std::filesystem::path state_ = folder_ / "profiles_popups.json";
};

}  // namespace test
