// The translation check: which placeholders a text holds, and what a table that lacks a string or
// changes a placeholder is reported as.

#include "string_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Found = std::map<std::string, int>;

// Each case pins one rule: tokens are counted per occurrence, "%%" and a blank after "%" are not
// conversions, flags, width and precision (including "*") are dropped so "%-10.3s" counts as "%s",
// and a brace needs a closed, nonempty name of letters, digits or underscores.
TEST(PlaceholdersTest, FindsBraceTokensConversionsAndProductPlaceholders) {
  struct Case {
    const char* text;
    Found placeholders;
  };
  const Case cases[] = {
      {"{0} behaved like malware", {{"{0}", 1}}},
      {"{app_name} uses {0}, {0} again", {{"{0}", 2}, {"{app_name}", 1}}},
      {"<#ProductName> stopped <#Other>", {{"<#ProductName>", 1}, {"<#Other>", 1}}},
      {"Access %s for pid %d [%I64u] %ls %-10.3s %*d", {{"%s", 2}, {"%d", 2}, {"%I64u", 1}, {"%ls", 1}}},
      {"100%% sure, 100% sure, 50 % off", {}},
      {"{} {not a token} {0", {}},
      {"a lone % at the end %", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(string_check::Placeholders(c.text), c.placeholders) << c.text;
}

// Problems come in id order, and within an id in translation order; zz-zz keeps every count while
// moving placeholders, so only xx-yy and the id English lacks are reported. In the line for 8,
// "<#ProductName>" is listed before "{1}" because '<' sorts before '{'.
TEST(StringCheckTest, ReportsMissingStringsAndChangedPlaceholdersWithLanguageAndId) {
  const string_check::Table english = {{7, "Access %s for process %s"}, {8, "<#ProductName> protects {0}"},
                                      {9, "Plain"}};
  const std::vector<string_check::Language> translations = {
      {"xx-yy", {{7, "Accès %s pour le processus"}, {8, "<#ProductName> protège {1}"}}},
      {"zz-zz", {{7, "%s %s"}, {8, "{0} <#ProductName>"}, {9, "Simple"}}}};
  EXPECT_THAT(string_check::Check(english, translations, {7, 8, 9, 10}),
              ElementsAre("xx-yy: string 7 has 1 \"%s\" where the English text has 2 \"%s\"",
                          "xx-yy: string 8 has 1 \"<#ProductName>\", 1 \"{1}\" where the English text has 1 "
                          "\"<#ProductName>\", 1 \"{0}\"",
                          "xx-yy: string 9 is missing", "en-us: string 10 is missing"));
  // Only zz-zz is checked; its texts reorder placeholders but keep each count, so nothing is
  // reported.
  EXPECT_THAT(string_check::Check(english, {translations[1]}, {7, 8, 9}), IsEmpty()) << "order may change";
}

}  // namespace
