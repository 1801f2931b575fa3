#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/atomic_file_fixture.h"
#include "common/win_error.h"
#include "support/file_faults.h"

namespace {

using namespace test;

constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidHandle = 6;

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
