// The online-banking rules: the domain of a url, the operations, which text a rule tests, and the
// rules file as the XML helper library stand-in reads it (loaded from the build's output folder, as
// the product loads it).

#include "notifiers/network/qel_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "agent/text.h"
#include "support/built_files.h"
#include "support/temp_folder.h"

namespace {

using qel::AlertRule;

TEST(QelDomainTest, CutsSchemePathAndOneWwwPrefixKeepingCaseAndPort) {
  const struct {
    const char16_t* url;
    const char16_t* domain;
  } kCases[] = {
      {u"https://www2.examplebank.com/login?x=1", u"examplebank.com"},
      {u"https://www.examplebank.com/", u"examplebank.com"},
      {u"http://WWW.ExampleBank.com/", u"WWW.ExampleBank.com"},  // the prefix is matched as written
      {u"shop.example.com:8443/cart", u"shop.example.com:8443"},
      {u"www9.bank.example", u"bank.example"},
      {u"www0.bank.example", u"www0.bank.example"},  // only 1 to 9
      {u"www.www2.bank.example", u"www2.bank.example"},  // one prefix only
      {u"wwwbank.example", u"wwwbank.example"},
      {u"a://b://c/d", u"b:"},  // the first "://" only, then the first "/"
      {u"", u""},
  };
  // The url goes into the failure message as UTF-8, so a failing case names itself.
  for (const auto& c : kCases) EXPECT_EQ(qel::DomainOf(c.url), c.domain) << agent::ToUtf8(c.url);
}

// OperationHolds lowers both texts, then asks whether the rule text equals ("eq"), begins with
// ("startswith") or contains ("contains") the alert text, so the alert text is the shorter one. An
// empty alert text never holds, not even "eq" against an empty rule. An operation name other than
// these three exact lower-case words holds nothing.
TEST(QelOperationTest, ComparesLoweredTextsTheRuleTextHoldingTheAlertText) {
  const struct {
    const char16_t* rule;
    const char16_t* alert;
    const char16_t* operation;
    bool holds;
  } kCases[] = {
      {u"Bank.Example", u"bank.EXAMPLE", u"eq", true},
      {u"bank.example", u"bank.example.org", u"eq", false},
      {u"bank.example/login", u"bank.example", u"startswith", true},
      {u"bank.example", u"bank.example/login", u"startswith", false},  // the rule begins with the alert
      {u"one.example two.example", u"two.example", u"contains", true},
      {u"two.example", u"one.example two.example", u"contains", false},
      {u"", u"", u"eq", false},
      {u"bank.example", u"", u"contains", false},
      {u"bank.example", u"bank.example", u"EQ", false},  // operations are exact
      {u"bank.example", u"bank.example", u"", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(qel::OperationHolds(c.rule, c.alert, c.operation), c.holds)
        << agent::ToUtf8(c.rule) << " / " << agent::ToUtf8(c.alert) << " / " << agent::ToUtf8(c.operation);
  }
}

// The rule's fields are kind, url, domain and operation. With an empty kind, the domain pattern is
// tested against DomainOf(alert.url), here "shop.example". With "url", the domain pattern is
// tested the same way and the url pattern against the whole url, and either one suffices. With
// "referrer", the domain pattern is tested against the referrer's domain, "news.example". Any
// other kind matches nothing.
TEST(QelRuleTest, AKindChoosesTheUrlOrTheReferrerAndEitherPatternMayMatch) {
  // One alert serves every case, and its url and referrer have different domains, so each case
  // shows which of the two the kind picked.
  CQELAlert alert;
  alert.url = u"https://www.shop.example/cart";
  alert.referrer = u"https://news.example/offers";
  const struct {
    AlertRule rule;
    bool matches;
  } kCases[] = {
      {{u"", u"", u"one.example shop.example", u"contains"}, true},  // no kind: the url's domain
      {{u"url", u"", u"shop.example", u"eq"}, true},
      {{u"url", u"https://www.shop.example", u"", u"startswith"}, false},  // the rule must begin with the url
      {{u"url", u"https://www.shop.example/cart?a", u"", u"startswith"}, true},
      {{u"referrer", u"", u"shop.example", u"eq"}, false},  // only the referrer counts
      {{u"referrer", u"", u"news.example", u"eq"}, true},
      {{u"", u"", u"news.example", u"eq"}, false},  // no kind: never the referrer
      {{u"cookie", u"", u"shop.example", u"eq"}, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(qel::RuleMatches(c.rule, alert), c.matches)
        << agent::ToUtf8(c.rule.kind) << " " << agent::ToUtf8(c.rule.domain) << " " << agent::ToUtf8(c.rule.operation);
  }
}

// Each test gets its own temporary folder. Write puts a file there and returns its path as UTF-16.
// Load reads that path, passing the build's output folder as the folder the loader looks in for
// its library.
class QelRulesFileTest : public ::testing::Test {
 protected:
  std::u16string Write(const std::string& name, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it. Its default truncating mode lets a test rewrite the same
    // name, and binary mode writes the text byte for byte.
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return agent::FromUtf8((folder_ / name).string());
  }
  std::vector<AlertRule> Load(const std::u16string& path) {
    return qel::LoadAlertRulesFile(test::BuiltFile(""), path);
  }

  test::TempFolder folder_;
};

// Only the first skipped-domains of each alert-rules group is read. Its non-rule children are
// skipped, and a rule outside any group is ignored. The two groups therefore give two rules and
// one rule, three in all, in file order.
TEST_F(QelRulesFileTest, ReadsEveryRuleOfTheFirstSkippedDomainsOfEveryGroup) {
  const std::u16string path = Write("rules.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<restrictions>
  <alert-rules>
    <skipped-domains>
      <rule type="referrer" url="https://a.example/" domain="a.example" op="eq"/>
      <other/>
      <rule domain="b.example c.example" op="contains"></rule>
    </skipped-domains>
    <skipped-domains><rule domain="ignored.example" op="eq"/></skipped-domains>
  </alert-rules>
  <rule domain="not.in.a.group" op="eq"/>
  <alert-rules>
    <skipped-domains><rule url="https://d.example/&amp;x" op="startswith"/></skipped-domains>
  </alert-rules>
</restrictions>)");
  const std::vector<AlertRule> rules = Load(path);
  // ASSERT ends the test before rules[2] is indexed if fewer rules were read.
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].kind, u"referrer");
  EXPECT_EQ(rules[0].url, u"https://a.example/");
  EXPECT_EQ(rules[0].domain, u"a.example");
  EXPECT_EQ(rules[0].operation, u"eq");
  EXPECT_EQ(rules[1].kind, u"") << "a missing attribute reads as empty";
  EXPECT_EQ(rules[1].domain, u"b.example c.example");
  // The XML entity &amp; in the attribute is read as a single "&".
  EXPECT_EQ(rules[2].url, u"https://d.example/&x");
  EXPECT_EQ(rules[2].operation, u"startswith");
}

// Each malformed text, an over-deep or over-large file, a file with a document type declaration,
// and a file that is not there all give an empty list, not a part of the rules. The last check
// loads the same rule inside a single root, so each failure above is owed to its own fault and not
// to the rule.
TEST_F(QelRulesFileTest, AFileThatDoesNotLoadGivesNoRules) {
  const std::string rule = R"(<alert-rules><skipped-domains><rule domain="a.example" op="eq"/></skipped-domains></alert-rules>)";
  const struct {
    const char* what;
    std::string text;
  } kCases[] = {
      {"unclosed element", "<r>" + rule},
      {"two roots", "<r>" + rule + "</r><r/>"},
      {"empty", ""},
      {"not XML", "alert-rules"},
      {"only opening angles", std::string(100, '<')},
      {"nested past the limit", [] {
         // Eighty nested e elements followed by their closings: well-formed XML, refused only for
         // its depth.
         std::string deep;
         for (int i = 0; i < 80; ++i) deep += "<e>";
         for (int i = 0; i < 80; ++i) deep += "</e>";
         return deep;
       }()},
      {"too large", "<r>" + rule + std::string(1024 * 1024, ' ') + "</r>"},
      {"document type", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;" + rule + "</r>"},
  };
  for (const auto& c : kCases) {
    EXPECT_TRUE(Load(Write("bad.xml", c.text)).empty()) << c.what;
  }
  // The missing file is named but never written.
  EXPECT_TRUE(Load(agent::FromUtf8((folder_ / "missing.xml").string())).empty());
  EXPECT_EQ(Load(Write("good.xml", "<r>" + rule + "</r>")).size(), 1u) << "the cases above fail for their fault";
}

// With a folder that holds no library in place of the build's output folder, even a readable file
// gives no rules.
TEST_F(QelRulesFileTest, WithoutTheLibraryThereAreNoRules) {
  const std::u16string path = Write("rules.xml", "<r/>");
  EXPECT_TRUE(qel::LoadAlertRulesFile(agent::FromUtf8(folder_.path().string()) + u"/", path).empty());
}

// RulesFilePath returns settings/tressol.restrictions.xml under the product folder when that file
// exists there, and otherwise the same path under the agent folder. The agent folder is never
// created here, so its path is returned without being checked.
TEST_F(QelRulesFileTest, TheProductFolderIsUsedWhenItHoldsTheFileElseTheAgentFolder) {
  const std::string product = (folder_ / "product").string();
  // Both folders end with the platform's separator. A later check passes the product folder
  // without one to show that a separator is added.
  const std::u16string product_folder = agent::FromUtf8(product) + platform::kPathSeparator;
  const std::u16string agent_folder = agent::FromUtf8((folder_ / "agent").string()) + platform::kPathSeparator;
  const std::u16string in_agent = agent_folder + test::NativePath(u"settings/tressol.restrictions.xml");
  EXPECT_EQ(qel::RulesFilePath(product_folder, agent_folder), in_agent) << "not there";
  // The settings folder must exist before Write, because an output file stream does not create
  // folders.
  std::filesystem::create_directories(folder_ / "product" / "settings");
  Write("product/settings/tressol.restrictions.xml", "<r/>");
  const std::u16string in_product = product_folder + test::NativePath(u"settings/tressol.restrictions.xml");
  EXPECT_EQ(qel::RulesFilePath(product_folder, agent_folder), in_product);
  EXPECT_EQ(qel::RulesFilePath(agent::FromUtf8(product), agent_folder), in_product) << "a separator is added";
  // A product folder given as an error text or left empty falls back to the agent folder, just as
  // a folder without the file does.
  EXPECT_EQ(qel::RulesFilePath(u"<error-not-found>", agent_folder), in_agent);
  EXPECT_EQ(qel::RulesFilePath(u"", agent_folder), in_agent);
}

}  // namespace
