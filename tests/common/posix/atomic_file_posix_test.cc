// Replacing a state file on Linux: its permission bits and a link to it survive.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/atomic_file_fixture.h"

namespace {

using namespace test;

TEST_F(AtomicFileTest, TheReplacedFileKeepsItsPermissions) {
  namespace fs = std::filesystem;
  WriteContents(state_, "{\"old\":true}");
  // Only owner read and write remain, so a replacement created with default permissions would show
  // a different mode.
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
  // state_ becomes a link to the real file in a subfolder; the write must reach that file and
  // leave the link in place.
  fs::create_symlink(target, state_);
  std::error_code error;
  common::WriteFileAtomically(Path(state_), Bytes("{\"new\":1}"), error);
  ASSERT_FALSE(error) << error.message();
  EXPECT_TRUE(fs::is_symlink(state_)) << "the link stays a link";
  EXPECT_EQ(Contents(target), "{\"new\":1}");
  // Each folder lists only the expected names, so no temporary file is left beside the link or
  // beside its target.
  EXPECT_EQ(Names(folder_.path()), (std::vector<std::string>{"profiles_popups.json", "real"}));
  EXPECT_EQ(Names(folder_ / "real"), (std::vector<std::string>{"profiles_popups.json"})) << "no temporary file left";
}

}  // namespace
