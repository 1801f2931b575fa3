/*
 * Tests the common UTF-8 and UTF-16 converters in both directions, through their string, view,
 * pointer and error_code forms. The round trips cover one- to four-byte UTF-8 sequences, surrogate
 * pairs and the top code points of both ranges. Malformed input turns into U+FFFD without counting
 * as an error, and every form stops at the first zero in its input. The error_code forms clear the
 * code on success; a null pointer fails with the invalid-parameter code, which the error_code form
 * stores and the plain form throws as std::system_error whose message names the size step.
 */
#include "common/utf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/win_error.h"

namespace {

constexpr int kInvalidParameter = 87;

struct RoundTrip {
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf, ConvertsBothWaysIncludingSurrogatePairs) {
  // Every row is converted both ways, from the string and from its c_str pointer, and all four
  // results must agree with the table.
  const RoundTrip cases[] = {
      {"", u""},
      {"en-us", u"en-us"},
      {"Gr\xC3\xBC\xC3\x9F" "e", u"Grüße"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", u"日本"},
      {"\xF0\x9F\x98\x80 \xF0\x90\x8D\x88", u"\U0001F600 \U00010348"},  // outside the BMP: surrogate pairs
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},             // the edges of the ranges
  };
  for (const RoundTrip& c : cases) {
    EXPECT_EQ(common::Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(common::Utf16ToUtf8(c.utf16), c.utf8);
    // The pointer form reads up to the terminator; for the empty row that is at once, giving an
    // empty result.
    EXPECT_EQ(common::Utf8ToUtf16(c.utf8.c_str()), c.utf16);
    EXPECT_EQ(common::Utf16ToUtf8(c.utf16.c_str()), c.utf8);
  }
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  EXPECT_EQ(common::Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");           // a byte that starts nothing
  EXPECT_EQ(common::Utf8ToUtf16("\xC3"), u"\uFFFD");                  // cut short
  // An overlong sequence gives one U+FFFD per byte: two bytes, two replacement characters.
  EXPECT_EQ(common::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");        // overlong
  // The encoded surrogate likewise gives three U+FFFD for its three bytes.
  EXPECT_EQ(common::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  EXPECT_EQ(common::Utf16ToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");  // lone high surrogate
  EXPECT_EQ(common::Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");          // lone low surrogate
  // The error starts nonzero so the check below shows malformed input clears it rather than
  // setting it.
  std::error_code error = winapi::make_win_error_code(5);
  EXPECT_EQ(common::Utf8ToUtf16("\xFF", error), u"\uFFFD");
  EXPECT_FALSE(error) << "malformed input is no failure";
}

TEST(Utf, InputEndsAtItsFirstZero) {
  // The length argument keeps the embedded zero in both strings, yet every form returns only "ab".
  const std::string utf8("ab\0cd", 5);
  const std::u16string utf16(u"ab\0cd", 5);
  EXPECT_EQ(common::Utf8ToUtf16(utf8), u"ab");
  EXPECT_EQ(common::Utf16ToUtf8(utf16), "ab");
  std::error_code error;
  EXPECT_EQ(common::Utf8ToUtf16(utf8, error), u"ab");
  EXPECT_EQ(common::Utf16ToUtf8(utf16, error), "ab");
}

TEST(Utf, ErrorCodeFormsClearTheCodeOnSuccess) {
  std::error_code error = winapi::make_win_error_code(5);
  EXPECT_EQ(common::Utf8ToUtf16("x", error), u"x");
  EXPECT_FALSE(error);
  error = winapi::make_win_error_code(5);
  EXPECT_EQ(common::Utf16ToUtf8(u"x", error), "x");
  EXPECT_FALSE(error);
  error = winapi::make_win_error_code(5);
  EXPECT_EQ(common::Utf8ToUtf16(std::string_view("x"), error), u"x");
  EXPECT_FALSE(error);
  error = winapi::make_win_error_code(5);
  EXPECT_EQ(common::Utf16ToUtf8(std::u16string_view(u"x"), error), "x");
  EXPECT_FALSE(error);
}

TEST(Utf, MissingInputFailsAtTheSizeStep) {
  const char* no_utf8 = nullptr;
  const char16_t* no_utf16 = nullptr;
  std::error_code error;
  // The error_code form answers empty and stores the code instead of throwing.
  EXPECT_EQ(common::Utf8ToUtf16(no_utf8, error), u"");
  EXPECT_EQ(error, winapi::make_win_error_code(kInvalidParameter));
  error.clear();
  EXPECT_EQ(common::Utf16ToUtf8(no_utf16, error), "");
  EXPECT_EQ(error, winapi::make_win_error_code(kInvalidParameter));

  // The forms without an error_code must throw; each row pairs a call with the text its message
  // has to begin with.
  struct Case {
    std::function<void()> convert;
    const char* text;
  };
  const Case cases[] = {
      {[&] { common::Utf8ToUtf16(no_utf8); }, "MultiByteToWideChar for size failed"},
      {[&] { common::Utf16ToUtf8(no_utf16); }, "WideCharToMultiByte for size failed"},
  };
  for (const Case& c : cases) {
    try {
      c.convert();
      ADD_FAILURE() << "nothing thrown for " << c.text;
    } catch (const std::system_error& thrown) {
      EXPECT_EQ(thrown.code(), winapi::make_win_error_code(kInvalidParameter));
      // rfind with position 0 only finds the text at the very start, so a result of 0 means what()
      // begins with it.
      EXPECT_EQ(std::string(thrown.what()).rfind(c.text, 0), 0u) << thrown.what();
    }
  }
}

}  // namespace
