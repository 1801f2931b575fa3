// Finding a library the process has loaded by its file name alone.

#include "platform/library.h"

#include <gtest/gtest.h>

#include "support/built_files.h"

namespace {

// The library is loaded through its full built path, yet IfLoaded must find it by its bare file
// name; the first check passes only while nothing in the process has loaded it yet.
TEST(LoadedLibraryTest, IsFoundByItsFileNameWithoutSearchingAndCountedAsLoaded) {
  EXPECT_FALSE(platform::Library::IfLoaded(u"tiberon.dll")) << "not loaded by anyone yet";
  const uint64_t before = platform::LoadedLibrariesGeneration();
  const platform::Library loaded = platform::Library::Load(test::BuiltFile(test::LibraryFile(u"tiberon.dll")));
  ASSERT_TRUE(loaded) << platform::Library::LastError();
  // Only a change in the generation counter is checked, not by how much it moves.
  EXPECT_NE(platform::LoadedLibrariesGeneration(), before);
  const platform::Library found = platform::Library::IfLoaded(u"tiberon.dll");
  EXPECT_TRUE(found);
  // Resolving a symbol through the found handle shows it refers to the loaded library.
  EXPECT_NE(found.Symbol("QvCreateObject"), nullptr);
  EXPECT_FALSE(platform::Library::IfLoaded(u"iberon.dll")) << "the whole file name must match";
}

}  // namespace
