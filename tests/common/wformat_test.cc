#include "common/wformat.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace common {
namespace {

std::u16string FormatC(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = FormatWideV(format, args);
  va_end(args);
  return text;
}

// The printable form of a result, for failure messages.
std::string Printable(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
  }
  return out;
}

struct Case {
  std::u16string format;
  std::u16string expected;
  std::u16string actual;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << "format \"" << Printable(c.format) << "\" gave \"" << Printable(c.actual)
                                    << "\", expected \"" << Printable(c.expected) << "\"";
  }
}

// A trusted format formats the same through both argument sources; the case records both results.
template <class... Args>
std::vector<Case> Both(const char16_t* expected, const char16_t* format, Args... args) {
  return {{format, expected, FormatC(format, args...)}, {format, expected, FormatWideArgs(format, args...)}};
}

template <class... Args>
Case Typed(const char16_t* expected, const char16_t* format, const Args&... args) {
  return {format, expected, FormatWideArgs(format, args...)};
}

TEST(WideFormat, ConversionsAgreeAcrossBothArgumentSources) {
  const char16_t* const null_wide = nullptr;
  const char* const null_narrow = nullptr;
  const std::vector<std::vector<Case>> rows = {
      Both(u"plain text", u"plain text"),
      Both(u"100%", u"100%%"),
      Both(u"[42] [-42] [0]", u"[%d] [%i] [%d]", 42, -42, 0),
      Both(u"[   42] [42   ] [00042] [-0042]", u"[%5d] [%-5d] [%05d] [%05d]", 42, 42, 42, -42),
      Both(u"[+7] [ 7] [-7]", u"[%+d] [% d] [%+d]", 7, 7, -7),
      Both(u"[  007] [] [0]", u"[%5.3d] [%.0d] [%#.0o]", 7, 0, 0u),
      Both(u"ff FF 0xff 0XFF 17 017", u"%x %X %#x %#X %o %#o", 255u, 255u, 255u, 255u, 15u, 15u),
      Both(u"4294967295", u"%u", 0xFFFFFFFFu),
      Both(u"-1 4294967295", u"%ld %lu", int32_t{-1}, uint32_t{0xFFFFFFFF}),
      Both(u"-9223372036854775808 18446744073709551615", u"%I64d %I64u", INT64_MIN, UINT64_MAX),
      Both(u"-5 0000001234abcdef", u"%lld %016llx", int64_t{-5}, uint64_t{0x1234ABCDEF}),
      Both(u"7 -7", u"%I32d %I32d", int32_t{7}, int32_t{-7}),
      Both(u"123 -4", u"%zu %Id", size_t{123}, ptrdiff_t{-4}),
      Both(u"-1 65535 -128", u"%hd %hu %hhd", 0xFFFF, 0xFFFF, 0x80),
      Both(u"wide: ümlaut", u"wide: %s", u"ümlaut"),
      Both(u"narrow: ümlaut €", u"narrow: %S", "ümlaut €"),
      Both(u"[ab  ] [  ab] [abc] [ab]", u"[%-4s] [%4s] [%.3s] [%.5s]", u"ab", u"ab", u"abcdef", u"ab"),
      Both(u"[h] [n] [w] [x]", u"[%hs] [%ls] [%ws] [%hS]", "h", u"n", u"w", "x"),
      Both(u"(null) (null)", u"%s %S", null_wide, null_narrow),
      Both(u"[x] [  y] [z]", u"[%c] [%3c] [%C]", u'x', u'y', 'z'),
      Both(u"[   42] [42   ] [3.14]", u"[%*d] [%*d] [%.*s]", 5, 42, -5, 42, 4, u"3.14159"),
      Both(u"[00042]", u"[%0*d]", 5, 42),
      Both(u"[abc]", u"[%.*s]", -1, u"abc"),  // a negative precision is none
      Both(u"0000000000001000", u"%p", reinterpret_cast<const void*>(uintptr_t{0x1000})),
  };
  for (const auto& row : rows) ExpectCases(row);
}

TEST(WideFormat, IntegersAreCutToTheConversionSize) {
  // The typed source holds every integer as 64 bits; the conversion decides how much of it counts.
  ExpectCases({
      Typed(u"-1", u"%d", int64_t{0xFFFFFFFF}),
      Typed(u"1", u"%d", int64_t{0x100000001}),
      Typed(u"-2147483648", u"%ld", uint64_t{0x80000000}),
      Typed(u"4294967295", u"%u", int64_t{-1}),
      Typed(u"ffff", u"%hx", int64_t{-1}),
      Typed(u"18446744073709551615", u"%llu", int64_t{-1}),
      Typed(u"-1", u"%lld", UINT64_MAX),
  });
}

TEST(WideFormat, PrecisionNeverReadsPastTheGivenLength) {
  // Neither buffer has a terminator: the precision alone bounds the read.
  const char16_t wide[3] = {u'a', u'b', u'c'};
  const char narrow[3] = {'x', 'y', 'z'};
  EXPECT_EQ(FormatC(u"%.3s|%.2S", wide, narrow), u"abc|xy");
  // A multi-byte UTF-8 character cut by the precision is dropped whole, not printed as U+FFFD.
  EXPECT_EQ(FormatC(u"[%.2S]", "a\xC3\xBC"), u"[a]");
  EXPECT_EQ(FormatWideArgs(u"[%.3S]", std::string("a\xE2\x82\xAC")), u"[a]");
  EXPECT_EQ(FormatC(u"[%.3S]", "a\xC3\xBC"), u"[aü]");
}

TEST(WideFormat, UntrustedConversionsThatCannotBeSatisfiedAreCopiedAsWritten) {
  const int value = 5;
  ExpectCases({
      // Missing arguments.
      Typed(u"%d and %s", u"%d and %s"),
      Typed(u"1 then %d", u"%d then %d", 1),
      // Kind mismatch consumes nothing: the next conversion gets the same argument.
      Typed(u"%s contains 5", u"%s contains %d", 5),
      Typed(u"%d files in dir", u"%d files in %s", u"dir"),
      Typed(u"%c x", u"%c %s", u"x"),
      // A "*" that gets no number fails its whole conversion, which takes nothing.
      Typed(u"%*d text", u"%*d %s", u"text"),
      Typed(u"%.*s 3", u"%.*s %d", 3),
      // Unknown conversions, %n, floating conversions and cut-off directives.
      Typed(u"%n 5", u"%n %d", 5),
      Typed(u"%k 5", u"%k %d", 5),
      Typed(u"%f 5", u"%f %d", 5),
      Typed(u"%I6d", u"%I6d", 5),
      Typed(u"5 %", u"%d %", 5),
      Typed(u"5 %-08l", u"%d %-08l", 5),
      // %p takes an integer too, but never a string.
      Typed(u"%p", u"%p", u"text"),
      Typed(u"00000000000000FF", u"%p", 255),
      Typed(u"0000000000000000", u"%p", static_cast<const void*>(nullptr)),
      Typed(u"%d", u"%d", static_cast<const void*>(&value)),
  });
}

TEST(WideFormat, HostileWidthsAndPrecisionsAreClamped) {
  EXPECT_EQ(FormatWideArgs(u"%999999999d", 1).size(), static_cast<size_t>(kMaxFieldWidth));
  EXPECT_EQ(FormatWideArgs(u"%.99999999999999999999d", 1).size(), static_cast<size_t>(kMaxFieldWidth));
  EXPECT_EQ(FormatWideArgs(u"%*d", 2000000000, 1).size(), static_cast<size_t>(kMaxFieldWidth));
  EXPECT_EQ(FormatWideArgs(u"%*d", UINT64_MAX, 1).size(), static_cast<size_t>(kMaxFieldWidth));
  EXPECT_EQ(FormatWideArgs(u"%*d|", INT64_MIN, 1).size(), static_cast<size_t>(kMaxFieldWidth) + 1);
  EXPECT_EQ(FormatC(u"%*d", -2147483647 - 1, 1).size(), static_cast<size_t>(kMaxFieldWidth));
  // The precision of a string only limits what is read; it never pads.
  EXPECT_EQ(FormatWideArgs(u"%.999999999s", u"ab"), u"ab");
}

TEST(WideFormat, TypedTextAcceptsEitherWidthAndOwnedStrings) {
  const std::u16string wide = u"wide";
  const std::string narrow = "narrow";
  EXPECT_EQ(FormatWideArgs(u"%s/%S/%s/%S", wide, wide, narrow, narrow), u"wide/wide/narrow/narrow");
  EXPECT_EQ(FormatWideArgs(u"%s", std::u16string_view(u"a\0b", 3)), std::u16string(u"a\0b", 3));
}

}  // namespace
}  // namespace common
