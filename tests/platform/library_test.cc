// Library names: the product's Windows names mapped to the platform's, the stem of a versioned file
// name, and finding a library the process has loaded by its file name alone.

#include "platform/library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace {

TEST(LibraryNameTest, TheStemDropsTheLibrarySuffixAndTheVersionsAfterIt) {
  struct Case {
    const char16_t* name;
    const char16_t* stem;
  };
  for (const Case& c : {Case{u"brenwick.so", u"brenwick"}, Case{u"brenwick.so.0", u"brenwick"},
                        Case{u"brenwick.so.0.1.0", u"brenwick"}, Case{u"lib.sound.so.12", u"lib.sound"},
                        Case{u"brenwick.so.x", u"brenwick.so.x"}, Case{u"brenwick.sox", u"brenwick.sox"},
                        Case{u"brenwick.so.", u"brenwick.so."}, Case{u"AntiSpam32", u"AntiSpam32"},
                        Case{u".so", u""}}) {
    EXPECT_EQ(platform::LibraryStem(c.name), c.stem) << platform::Utf16ToUtf8(c.name);
  }
}

TEST(LibraryNameTest, ProductNamesEndingInDllBecomeTheSharedLibrarysName) {
  EXPECT_EQ(platform::PlatformLibraryName(u"lethrin.dll"), u"lethrin.so");
  EXPECT_EQ(platform::PlatformLibraryName(u"/opt/x/LETHRIN.DLL"), u"/opt/x/LETHRIN.so");
  EXPECT_EQ(platform::PlatformLibraryName(u"lethrin.so"), u"lethrin.so");
}

TEST(LoadedLibraryTest, IsFoundByItsFileNameWithoutSearchingAndCountedAsLoaded) {
  const char* bin = std::getenv("BRENWICK_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  EXPECT_FALSE(platform::Library::IfLoaded(u"tiberon.dll")) << "not loaded by anyone yet";
  const uint64_t before = platform::LoadedLibrariesGeneration();
  const platform::Library loaded = platform::Library::Load(platform::Utf8ToUtf16(std::string(bin) + "/tiberon.so"));
  ASSERT_TRUE(loaded) << platform::Library::LastError();
  EXPECT_NE(platform::LoadedLibrariesGeneration(), before);
  const platform::Library found = platform::Library::IfLoaded(u"tiberon.dll");
  EXPECT_TRUE(found);
  EXPECT_NE(found.Symbol("QvCreateObject"), nullptr);
  EXPECT_FALSE(platform::Library::IfLoaded(u"iberon.dll")) << "the whole file name must match";
}

}  // namespace
