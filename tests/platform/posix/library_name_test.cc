// Library and program names on Linux: the product's Windows names mapped to shared libraries' and
// programs' names, and the stem of a versioned file name.

#include <gtest/gtest.h>

#include "platform/library.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// Only ".so" followed by numeric versions is dropped: "lib.sound.so.12" keeps its inner dot, while
// "brenwick.so.x" and "brenwick.so." stay whole because no number follows. ".so" alone leaves an
// empty stem.
TEST(LibraryNameTest, TheStemDropsTheLibrarySuffixAndTheVersionsAfterIt) {
  struct Case {
    const char16_t* name;
    const char16_t* stem;
  };
  for (const Case& c :
       {Case{u"brenwick.so", u"brenwick"}, Case{u"brenwick.so.0", u"brenwick"}, Case{u"brenwick.so.0.1.0", u"brenwick"},
        Case{u"lib.sound.so.12", u"lib.sound"}, Case{u"brenwick.so.x", u"brenwick.so.x"},
        Case{u"brenwick.sox", u"brenwick.sox"}, Case{u"brenwick.so.", u"brenwick.so."},
        Case{u"AntiSpam32", u"AntiSpam32"}, Case{u".so", u""}}) {
    EXPECT_EQ(platform::LibraryStem(c.name), c.stem) << platform::Utf16ToUtf8(c.name);
  }
}

// The ".dll" suffix matches in any case and is the only part that changes: the folder and the
// uppercase stem of "/opt/x/LETHRIN.DLL" are kept, and a name already ending in ".so" comes back
// as it is.
TEST(LibraryNameTest, ProductNamesEndingInDllBecomeTheSharedLibrarysName) {
  EXPECT_EQ(platform::PlatformLibraryName(u"lethrin.dll"), u"lethrin.so");
  EXPECT_EQ(platform::PlatformLibraryName(u"/opt/x/LETHRIN.DLL"), u"/opt/x/LETHRIN.so");
  EXPECT_EQ(platform::PlatformLibraryName(u"lethrin.so"), u"lethrin.so");
}

// A final ".exe" is dropped whatever its case, while "tool.exe.bak" keeps it because it is not
// last, and a bare "exe" has no dot before it.
TEST(PlatformExecutableNameTest, DropsTheWindowsExecutableSuffixOnly) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"halvorn.exe", u"halvorn"},
      {u"/opt/suite/QEL.EXE", u"/opt/suite/QEL"},
      {u"Zellock.Exe", u"Zellock"},
      {u"tool.exe.bak", u"tool.exe.bak"},
      {u"library.dll", u"library.dll"},
      {u"exe", u"exe"},
      {u"plain", u"plain"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(platform::PlatformExecutableName(name), expected);
  }
}

TEST(PathTest, AbsolutePathsStartAtTheRoot) {
  EXPECT_TRUE(platform::IsAbsolutePath(u"/opt/suite/tiberon.so"));
  // Relative paths, odd characters and the empty path all answer false; the one true case starts
  // with a slash.
  for (const char16_t* path : {u"tiberon.so", u"./x", u"**?|badpath/tiberon.dll", u""}) {
    EXPECT_FALSE(platform::IsAbsolutePath(path)) << platform::Utf16ToUtf8(path);
  }
}

}  // namespace
