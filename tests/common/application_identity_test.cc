// Naming an application to the user and to the console.

#include "common/application_identity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ApplicationName prefers a non-empty display name. Otherwise it takes the part of the path after
// its last "/" or "\", whichever comes later. When both are null or empty it answers "[null]".
TEST(ApplicationNameTest, TheDisplayNameElseThePathsFileNameElseNull) {
  const struct {
    const char16_t* display_name;
    const char16_t* path;
    const char16_t* name;
  } kCases[] = {
      {u"Video Call", u"C:\\Apps\\call.exe", u"Video Call"},
      {u"", u"C:\\Apps\\call.exe", u"call.exe"},
      {nullptr, u"/opt/apps/call", u"call"},
      {nullptr, u"C:\\Apps/mixed\\call.exe", u"call.exe"},
      {nullptr, u"call.exe", u"call.exe"},
      {u"", u"", u"[null]"},
      {nullptr, nullptr, u"[null]"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(common::ApplicationName(c.display_name, c.path), c.name) << (c.path ? "path" : "no path");
  }
}

// Expected values from a separate FNV-1 implementation over the paths' UTF-16LE bytes.
TEST(ApplicationIdTest, IsTheFnv1HashOfThePathsUtf16LeBytesInDecimal) {
  const struct {
    const char16_t* path;
    uint32_t id;
  } kCases[] = {
      {nullptr, 0},
      {u"", 2166136261u},
      {u"a", 1886858586u},
      {u"C:\\Windows\\notepad.exe", 2878147142u},
      {u"c:\\windows\\notepad.exe", 785102022u},  // letter case counts
      {u"Zoom.exe", 283875306u},
  };
  // A null path gives 0 and an empty path gives the FNV offset basis 2166136261. ApplicationIdText
  // is the same value in decimal, for example u"2166136261".
  for (const auto& c : kCases) {
    EXPECT_EQ(common::ApplicationId(c.path), c.id);
    const std::string digits = std::to_string(c.id);
    EXPECT_EQ(common::ApplicationIdText(c.path), std::u16string(digits.begin(), digits.end()));
  }
}

}  // namespace
