#pragma once
// The process tests' fixture: a launch log of the test's own and the folder of the stub programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/module.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/built_files.h"
#include "support/launch_log.h"

namespace test {

namespace fs = std::filesystem;

// The stub programs are built into the folder of the test executables.
inline fs::path BinFolder() {
  uint32_t error = 0;
  return fs::path(platform::Utf16ToUtf8(platform::ExecutablePath(&error))).parent_path();
}

inline std::u16string Wide(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& content, fs::perms permissions) {
  std::ofstream(path, std::ios::binary) << content;
  fs::permissions(path, permissions);
}

class ProcessTest : public ::testing::Test {
 protected:
  LaunchLog log_;
  const fs::path bin_ = BinFolder();
};

}  // namespace test
