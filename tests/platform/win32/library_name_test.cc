// Library and program names on Windows: the product's names are the system's, and a stem drops ".dll".

#include <gtest/gtest.h>

#include "platform/library.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// Only a trailing ".dll", in any letter case, is removed: "brenwick.dll.0" and "brenwick.so" stay
// whole, and ".dll" by itself leaves an empty stem.
TEST(LibraryNameTest, TheStemDropsOnlyTheLibrarySuffixInAnyCase) {
  struct Case {
    const char16_t* name;
    const char16_t* stem;
  };
  for (const Case& c : {Case{u"brenwick.dll", u"brenwick"}, Case{u"BRENWICK.DLL", u"BRENWICK"},
                        Case{u"brenwick.dll.0", u"brenwick.dll.0"}, Case{u"brenwick.so", u"brenwick.so"},
                        Case{u"AntiSpam32", u"AntiSpam32"}, Case{u".dll", u""}}) {
    EXPECT_EQ(platform::LibraryStem(c.name), c.stem) << platform::Utf16ToUtf8(c.name);
  }
}

// Both functions return the name unchanged on Windows, whether it has a folder, capitals or
// another suffix.
TEST(LibraryNameTest, ProductNamesAreTheSystemsNames) {
  for (const char16_t* name : {u"lethrin.dll", u"C:\\x\\LETHRIN.DLL", u"lethrin.so"}) {
    EXPECT_EQ(platform::PlatformLibraryName(name), name);
  }
  for (const char16_t* name : {u"halvorn.exe", u"C:\\x\\QEL.EXE", u"plain"}) {
    EXPECT_EQ(platform::PlatformExecutableName(name), name);
  }
}

TEST(PathTest, AbsolutePathsStartAtADriveOrAShare) {
  for (const char16_t* path : {u"C:\\x\\tiberon.dll", u"z:/x", u"\\\\server\\share\\x"}) {
    EXPECT_TRUE(platform::IsAbsolutePath(path)) << platform::Utf16ToUtf8(path);
  }
  // "C:x" names a drive without a root and "\x" a root without a drive, so neither counts;
  // characters Windows paths cannot hold and the empty string are refused too.
  for (const char16_t* path : {u"tiberon.dll", u"C:x", u"\\x", u"**?|badpath\\tiberon.dll", u""}) {
    EXPECT_FALSE(platform::IsAbsolutePath(path)) << platform::Utf16ToUtf8(path);
  }
}

}  // namespace
