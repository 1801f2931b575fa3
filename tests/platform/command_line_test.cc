#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

using Arguments = std::vector<std::u16string>;

struct SplitCase {
  std::u16string_view command_line;
  Arguments expected;
};

// Each case is what a Windows program compiled with the Microsoft C runtime finds in its argv.
const SplitCase kSplitCases[] = {
    {u"source:popup sett15 task912 tparam77", {u"source:popup", u"sett15", u"task912", u"tparam77"}},
    {u"", {u""}},
    {u"prog", {u"prog"}},
    {u"prog\ta\t\t b  ", {u"prog", u"a", u"b"}},
    {u" prog", {u"", u"prog"}},  // the program ends at the first blank, even a leading one
    // The program: quotes only group, backslashes are plain.
    {u"\"C:\\Program Files\\halvorn.exe\" a", {u"C:\\Program Files\\halvorn.exe", u"a"}},
    {u"\"C:\\dir\\\" next", {u"C:\\dir\\", u"next"}},
    {u"a\"b c\"d e", {u"ab cd", u"e"}},
    // Quoted arguments, empty arguments.
    {u"p \"a b\" c", {u"p", u"a b", u"c"}},
    {u"p a\"b c\"d", {u"p", u"ab cd"}},
    {u"p \"\" x \"\"", {u"p", u"", u"x", u""}},
    {u"p \"open ended", {u"p", u"open ended"}},
    // Backslashes: plain unless they stand before a quote.
    {u"p a\\\\b c\\", {u"p", u"a\\\\b", u"c\\"}},
    {u"p a\\\"b", {u"p", u"a\"b"}},
    {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
    {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
    {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},
    // Two quotes inside a quoted part give one quote and stay quoted.
    {u"p \"a\"\"b c\"", {u"p", u"a\"b c"}},
    {u"p \"\"\"\"", {u"p", u"\""}},
    {u"p \"\"\"a b\"", {u"p", u"\"a b"}},
    // The command line ends at a null character.
    {std::u16string_view(u"p a\0b", 5), {u"p", u"a"}},
};

TEST(SplitCommandLineTest, FollowsTheWindowsRuntimeRules) {
  for (const auto& c : kSplitCases) {
    EXPECT_EQ(platform::SplitCommandLine(c.command_line), c.expected)
        << "command line: " << std::string(c.command_line.begin(), c.command_line.end());
  }
}

}  // namespace
