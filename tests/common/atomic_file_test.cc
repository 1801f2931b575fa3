#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/utf.h"
#include "common/win_error.h"
#include "support/file_faults.h"
#include "support/temp_folder.h"

namespace {

constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidHandle = 6;

std::u16string Path(const std::filesystem::path& path) { return common::Utf8ToUtf16(path.string()); }

std::span<const std::byte> Bytes(const std::string& text) { return std::as_bytes(std::span(text)); }

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteContents(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The names in the folder: a temporary file left behind shows here.
std::vector<std::string> Names(const std::filesystem::path& folder) {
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

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNothingElse) {
  for (const bool existed : {false, true}) {
    if (existed) WriteContents(state_, "{\"old\":true}");
    std::error_code error = winapi::make_win_error_code(5);
    common::WriteFileAtomically(Path(state_), Bytes("{\"new\":1}"), error);
    EXPECT_FALSE(error);
    EXPECT_EQ(Contents(state_), "{\"new\":1}");
    EXPECT_EQ(Names(folder_.path()), std::vector<std::string>{"profiles_popups.json"});
  }
}

TEST_F(AtomicFileTest, AWriterStoppedMidwayLeavesTheOldFile) {
  WriteContents(state_, "{\"old\":true}");
  {
    std::error_code error;
    common::AtomicFileWriter writer(Path(state_), error);
    ASSERT_FALSE(error);
    writer.Write(Bytes("{\"new\":"), error);
    ASSERT_FALSE(error);
    EXPECT_EQ(Names(folder_.path()).size(), 2u) << "the new content goes to a file of its own";
    EXPECT_EQ(Contents(state_), "{\"old\":true}");
  }  // dropped uncommitted, as when producing the content fails
  EXPECT_EQ(Contents(state_), "{\"old\":true}");
  EXPECT_EQ(Names(folder_.path()), std::vector<std::string>{"profiles_popups.json"});
}

TEST_F(AtomicFileTest, AFailedRenameLeavesTheTargetAndRemovesTheTemporaryFile) {
  // A folder stands where the file should go: the rename over it fails.
  std::filesystem::create_directories(state_ / "inside");
  std::error_code error;
  common::AtomicFileWriter writer(Path(state_), error);
  ASSERT_FALSE(error);
  writer.Write(Bytes("{}"), error);
  ASSERT_FALSE(error);
  writer.Commit(error);
  EXPECT_TRUE(error);
  EXPECT_EQ(&error.category(), &winapi::win_category());
  EXPECT_TRUE(std::filesystem::exists(state_ / "inside"));
  EXPECT_EQ(Names(folder_.path()), std::vector<std::string>{"profiles_popups.json"});
  // The writer has given up: it neither writes nor commits any more.
  writer.Write(Bytes("{}"), error);
  EXPECT_EQ(error, winapi::make_win_error_code(kInvalidHandle));
  writer.Commit(error);
  EXPECT_EQ(error, winapi::make_win_error_code(kInvalidHandle));
}

TEST_F(AtomicFileTest, AMissingFolderIsPathNotFound) {
  std::error_code error;
  common::WriteFileAtomically(Path(folder_ / "missing" / "state.json"), Bytes("{}"), error);
  EXPECT_EQ(error, winapi::make_win_error_code(kPathNotFound));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

TEST_F(AtomicFileTest, AFolderThatRefusesNewFilesKeepsTheOldFile) {
  WriteContents(state_, "{\"old\":true}");
  const test::FileFault read_only("open_for_write", kAccessDenied);
  std::error_code error;
  common::WriteFileAtomically(Path(state_), Bytes("{\"new\":1}"), error);
  EXPECT_EQ(error, winapi::make_win_error_code(kAccessDenied));
  EXPECT_EQ(Contents(state_), "{\"old\":true}");
  EXPECT_EQ(Names(folder_.path()), std::vector<std::string>{"profiles_popups.json"});
}

TEST_F(AtomicFileTest, TheReplacedFileKeepsItsPermissions) {
  namespace fs = std::filesystem;
  WriteContents(state_, "{\"old\":true}");
  fs::permissions(state_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  std::error_code error;
  common::WriteFileAtomically(Path(state_), Bytes("{\"new\":1}"), error);
  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(fs::status(state_).permissions(), fs::perms::owner_read | fs::perms::owner_write)
      << "a private state file stays private";
}

TEST_F(AtomicFileTest, ALinkIsWrittenThroughToTheFileItNames) {
  namespace fs = std::filesystem;
  fs::create_directory(folder_ / "real");
  const fs::path target = folder_ / "real" / "profiles_popups.json";
  WriteContents(target, "{\"old\":true}");
  fs::create_symlink(target, state_);
  std::error_code error;
  common::WriteFileAtomically(Path(state_), Bytes("{\"new\":1}"), error);
  ASSERT_FALSE(error) << error.message();
  EXPECT_TRUE(fs::is_symlink(state_)) << "the link stays a link";
  EXPECT_EQ(Contents(target), "{\"new\":1}");
  EXPECT_EQ(Names(folder_.path()), (std::vector<std::string>{"profiles_popups.json", "real"}));
  EXPECT_EQ(Names(folder_ / "real"), (std::vector<std::string>{"profiles_popups.json"})) << "no temporary file left";
}

// The new content is in place once the rename succeeded: a folder that cannot be flushed afterwards
// (here: one the user may write into but not read) does not make the replacement a failure.
TEST_F(AtomicFileTest, AFailureAfterTheRenameIsNotReportedAsAFailedReplacement) {
  WriteContents(state_, "{\"old\":true}");
  const test::FileFault unflushable("flush_folder", kAccessDenied);
  std::error_code error;
  common::WriteFileAtomically(Path(state_), Bytes("{\"new\":1}"), error);
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(Contents(state_), "{\"new\":1}");
}

}  // namespace
