/*
 * Tests the byte-writing helper and the file opener over real files in a temporary folder. Each
 * test opens a file through OpenForWrite with a disposition. It then checks the bytes written, the
 * std::error_code the helper leaves, and the Windows error numbers the opener reports. Contents
 * reads the file back after Close.
 */
#include "common/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/utf.h"
#include "common/win_error.h"
#include "support/temp_folder.h"

namespace {

// Windows error numbers. The opener returns them as they are, and the writer returns them wrapped
// by make_win_error_code, even in the Linux device test below.
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kInvalidHandle = 6;
constexpr uint32_t kFileExists = 80;
constexpr uint32_t kDiskFull = 112;

std::u16string Path(const std::filesystem::path& path) { return common::Utf8ToUtf16(path.string()); }

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

platform::File Open(const std::filesystem::path& path, platform::File::Disposition disposition, uint32_t* error) {
  return platform::File::OpenForWrite(Path(path), disposition, error);
}

class FileWriteTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
};

TEST_F(FileWriteTest, WritesTheWholeBufferAndClearsTheError) {
  const auto path = folder_ / "state.json";
  std::string big(1 << 20, '\0');
  // Multiplying the index by 31 makes the bytes vary across the whole megabyte, so a dropped or
  // repeated chunk changes the contents read back.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  // The same path is rewritten three times with kCreateAlways. After the 7-byte JSON, the empty
  // write must leave a 0-byte file, which only holds if opening truncated it.
  for (const std::string& content : {std::string("{\"a\":1}"), std::string(), big}) {
    // Starting at 1 proves the opener wrote 0 for success rather than leaving the value alone.
    uint32_t opened = 1;
    platform::File file = Open(path, platform::File::Disposition::kCreateAlways, &opened);
    ASSERT_EQ(opened, 0u);
    // A stale code 5 going in shows that a successful write clears the error rather than just
    // leaving it.
    std::error_code error = winapi::make_win_error_code(5);
    EXPECT_EQ(common::WriteFileBytes(file, std::as_bytes(std::span(content)), error), content.size());
    EXPECT_FALSE(error);
    ASSERT_EQ(file.Close(), 0u);
    EXPECT_EQ(Contents(path), content) << "an existing file is truncated first";
  }
}

TEST_F(FileWriteTest, AFileThatIsNotOpenFailsWithInvalidHandle) {
  uint32_t opened = 1;
  platform::File closed = Open(folder_ / "closed", platform::File::Disposition::kCreateAlways, &opened);
  ASSERT_EQ(opened, 0u);
  ASSERT_EQ(closed.Close(), 0u);
  platform::File never_opened;
  platform::File moved_from = Open(folder_ / "moved", platform::File::Disposition::kCreateAlways, &opened);
  const platform::File moved_to = std::move(moved_from);
  const std::string content = "data";
  // A closed file, a default-constructed one and the source of a move must each write 0 bytes and
  // report kInvalidHandle.
  for (platform::File* file : {&closed, &never_opened, &moved_from}) {
    std::error_code error;
    EXPECT_EQ(common::WriteFileBytes(*file, std::as_bytes(std::span(content)), error), 0u);
    EXPECT_EQ(error, winapi::make_win_error_code(kInvalidHandle));
  }
}

TEST_F(FileWriteTest, AFullDeviceReportsDiskFull) {
  // /dev/full can be opened, but writes to it fail for lack of space; the helper must turn that
  // failure into kDiskFull.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  uint32_t opened = 1;
  platform::File file = platform::File::OpenForWrite(u"/dev/full", platform::File::Disposition::kCreateAlways, &opened);
  ASSERT_EQ(opened, 0u);
  const std::string content = "data";
  std::error_code error;
  EXPECT_EQ(common::WriteFileBytes(file, std::as_bytes(std::span(content)), error), 0u);
  EXPECT_EQ(error, winapi::make_win_error_code(kDiskFull));
}

TEST_F(FileWriteTest, OpeningReportsWindowsErrors) {
  uint32_t error = 0;
  // The parent folder does not exist, so creation fails with kPathNotFound rather than making
  // folders.
  EXPECT_FALSE(Open(folder_ / "missing" / "file", platform::File::Disposition::kCreateAlways, &error).IsOpen());
  EXPECT_EQ(error, kPathNotFound);
  const auto existing = folder_ / "existing";
  EXPECT_TRUE(Open(existing, platform::File::Disposition::kCreateNew, &error).IsOpen());
  // kCreateNew succeeds once and creates the file; the second attempt on the same path fails with
  // kFileExists.
  EXPECT_FALSE(Open(existing, platform::File::Disposition::kCreateNew, &error).IsOpen());
  EXPECT_EQ(error, kFileExists);
}

}  // namespace
