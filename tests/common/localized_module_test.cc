// The string and style modules: the user's language and writing direction from the registry, this
// module's folder first, then the product's folder named by product information.

#include "common/localized_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "agent/agent.h"
#include "agent/text.h"
#include "common/localized_module_fixture.h"
#include "common/module_directory.h"
#include "common/product_info_binding.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "support/debug_output_watch.h"
#include "support/hang_watchdog.h"
#include "support/hostile_files.h"
#include "support/log_capture.h"
#include "support/string_module.h"
#include "support/temp_folder.h"

namespace {

using namespace test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(LocalizedModuleTest, WithoutAChosenLanguageTheEnglishModuleIsLoaded) {
  EXPECT_EQ(common::UserInterfaceLanguage(), u"en-us");
  // The second argument picks the kind of module. True looks for the string module under
  // lang/<language> with a .txtui name. False looks for the style module under ui/ltr or ui/rtl
  // with a .ui name, as later tests show.
  const auto module = common::LoadLocalizedModule(kModule, true, common::kLoadAsResources);
  ASSERT_TRUE(module);
  EXPECT_EQ(fs::path(PathOf(module)), ModuleFolder() / "lang/en-us/brenwick.txtui");
  SetLanguage(u"");
  EXPECT_EQ(common::UserInterfaceLanguage(), u"en-us") << "an empty value means the default";
}

TEST_F(LocalizedModuleTest, TheChosenLanguagesModuleIsLoaded) {
  SetLanguage(u"ja-jp");
  const auto module = common::LoadLocalizedModule(kModule, true, common::kLoadAsResources);
  ASSERT_TRUE(module);
  EXPECT_EQ(fs::path(PathOf(module)), ModuleFolder() / "lang/ja-jp/brenwick.txtui");
  // String 155 read from the loaded file proves the Japanese module's own table is used, not the
  // English one.
  EXPECT_EQ(module.String(155), u"脅威をブロックしました");
}

TEST_F(LocalizedModuleTest, AModuleFoundOnlyInTheProductFolderIsLoadedFromThereAndItsPathReported) {
  SetLanguage(u"xx-test");
  const fs::path expected = product_.path() / "lang/xx-test/brenwick.txtui";
  PlaceModule(expected);
  // Draining earlier debug output first means the later check sees only what this load wrote:
  // exactly one entry, the loaded path.
  test::TakeDebugOutput();
  const auto module = common::LoadLocalizedModule(kModule, true, common::kLoadAsResources);
  ASSERT_TRUE(module);
  // Both sides are normalized because the product folder is named with a trailing separator, so
  // the loader's path may differ from the expected one only in form.
  EXPECT_EQ(fs::path(PathOf(module)).lexically_normal(), expected.lexically_normal());
  EXPECT_THAT(test::TakeDebugOutput(), ElementsAre(module.path()));
}

TEST_F(LocalizedModuleTest, AModuleInNeitherFolderIsNotLoaded) {
  SetLanguage(u"xx-missing");
  EXPECT_FALSE(common::LoadLocalizedModule(kModule, true, common::kLoadAsResources));
  // Product information now points at a folder that does not exist, and the module name asked for
  // was never placed, so both searches come up empty.
  UseProductFolder(product_.path() / "nowhere");
  EXPECT_FALSE(common::LoadLocalizedModule(u"other.dll", true, common::kLoadAsResources));
}

TEST_F(LocalizedModuleTest, TheWritingDirectionChoosesTheStyleModulesFolder) {
  // Only the product folder holds style modules here, so each load shows which direction folder
  // was searched.
  PlaceModule(product_.path() / "ui/ltr/brenwick.ui");
  PlaceModule(product_.path() / "ui/rtl/brenwick.ui");
  EXPECT_FALSE(common::IsRightToLeft());
  EXPECT_THAT(PathOf(common::LoadLocalizedModule(kModule, false, 0)), HasSubstr(Native("/ui/ltr/brenwick.ui")));
  SetRightToLeft(1);
  EXPECT_TRUE(common::IsRightToLeft());
  EXPECT_THAT(PathOf(common::LoadLocalizedModule(kModule, false, 0)), HasSubstr(Native("/ui/rtl/brenwick.ui")));
  SetRightToLeft(2);
  EXPECT_FALSE(common::IsRightToLeft()) << "only 1 means right to left";
}

TEST_F(LocalizedModuleTest, TheCommonStylesComeFromTheSharedModuleFirstThenThisModulesOwn) {
  uint32_t error = 0;
  // The program's own style module is named after this program's file stem with a .ui extension.
  const std::string own = fs::path(agent::ToUtf8(platform::ThisModulePath(&error))).stem().string() + ".ui";
  // With neither the shared module nor the program's own placed, nothing loads.
  EXPECT_FALSE(common::LoadCommonCssModule());
  PlaceModule(product_.path() / "ui/ltr" / own);
  EXPECT_THAT(PathOf(common::LoadCommonCssModule()), HasSubstr(Native("/ui/ltr/" + own)));
  // Once the shared module is present it wins, although the program's own module is still in the
  // folder.
  PlaceModule(product_.path() / "ui/ltr/ambrel.ui");
  EXPECT_THAT(PathOf(common::LoadCommonCssModule()), HasSubstr(Native("/ui/ltr/ambrel.ui")));
}

TEST_F(LocalizedModuleTest, ABrokenModuleIsNotLoaded) {
  SetLanguage(u"xx-broken");
  const fs::path path = product_.path() / "lang/xx-broken/brenwick.txtui";
  fs::create_directories(path.parent_path());
  // A valid header announcing far more strings than the file holds.
  const char bytes[] = {'Q', 'V', 'R', 'B', 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0};
  // Only the 20-byte header is written, so the strings it announces are absent and the load must
  // fail.
  std::ofstream(path, std::ios::binary).write(bytes, sizeof bytes);
  EXPECT_FALSE(common::LoadLocalizedModule(kModule, true, common::kLoadAsResources));
}

TEST_F(LocalizedModuleTest, ALanguageThatIsNoLanguageTagIsLoggedAndTheDefaultUsed) {
  // A module where a language of "../evil" would lead from the product's "lang" folder.
  PlaceModule(product_.path() / "evil/brenwick.txtui");
  test::LogCapture log;
  // Each value either climbs out of the lang folder or holds a character outside letters, digits
  // and hyphens: a parent step, a space, a backslash, a non-ASCII letter. Each must fall back to
  // en-us and load the English module from this module's folder, never the planted one.
  for (const char16_t* language : {u"../evil", u"en-us/../../evil", u"en us", u"ja-jp\\..", u"xx\u00e9"}) {
    SetLanguage(language);
    EXPECT_EQ(common::UserInterfaceLanguage(), u"en-us") << agent::ToUtf8(language);
    const auto module = common::LoadLocalizedModule(kModule, true, common::kLoadAsResources);
    ASSERT_TRUE(module);
    EXPECT_EQ(fs::path(PathOf(module)), ModuleFolder() / "lang/en-us/brenwick.txtui");
  }
  // The warning is checked once after the loop; any of the five values may have written it.
  EXPECT_TRUE(log.Has("UserInterfaceLanguage", "The user interface language is not a language tag; using en-us"));
  SetLanguage(u"zh-Hant-TW");
  EXPECT_EQ(common::UserInterfaceLanguage(), u"zh-Hant-TW") << "letters, digits and hyphens make a tag";
}

// Runs the next test once per hostile file kind, with the fixture's registry and product folder.
class HostileModuleTest : public LocalizedModuleTest, public ::testing::WithParamInterface<test::HostileFile> {};

// The product's folder holds the only module of the language, and it is not a file one can read.
TEST_P(HostileModuleTest, IsTreatedAsMissingWithoutBlockingOrThrowing) {
  SetLanguage(u"xx-hostile");
  const fs::path path = product_.path() / "lang/xx-hostile/brenwick.txtui";
  fs::create_directories(path.parent_path());
  test::MakeHostileFile(GetParam(), path);
  // A 60-second watchdog turns a load that blocks on the file into a reported hang instead of a
  // stuck test run.
  test::RunOrReportHang("loading a hostile string module", std::chrono::seconds(60), [] {
    EXPECT_FALSE(common::LoadLocalizedModule(kModule, true, common::kLoadAsResources));
  });
}

// The kind's name becomes the test name suffix, so a failure names the file kind.
INSTANTIATE_TEST_SUITE_P(Kinds, HostileModuleTest,
                         ::testing::ValuesIn(test::HostileFileKinds()),
                         [](const auto& info) { return std::string(test::HostileFileName(info.param)); });

class ProductInfoBindingTest : public LocalizedModuleTest {};

TEST_F(ProductInfoBindingTest, BindsToTheProductInformationLibraryAndReadsItsTexts) {
  common::ProductInfoBinding binding;
  // Bind answers 0 on success.
  ASSERT_EQ(binding.Bind(), 0u);
  EXPECT_TRUE(binding.bound());
  // The product folder text in the desktop section reads back what SetUp wrote through
  // UseProductFolder: the folder with a trailing separator.
  EXPECT_EQ(agent::ToUtf8(binding.Text(common::kTextProductFolder, common::kSectionDesktop)),
            (product_.path() / "").string());
  EXPECT_EQ(binding.Text(999, common::kSectionBase), u"") << "an unknown text";
  binding.Unbind();
  // After Unbind, even a known text reads empty.
  EXPECT_EQ(binding.Text(common::kTextProductFolder, common::kSectionDesktop), u"");
}

TEST_F(ProductInfoBindingTest, AnObjectWithoutTheInterfaceAnswers632AndStaysUnbound) {
  // Product information that declines to answer the interface makes Bind fail with 632 and leaves
  // the binding unbound.
  agent_.host_environment().WriteProductInfo(R"({"answer_interface": false})");
  common::ProductInfoBinding binding;
  EXPECT_EQ(binding.Bind(), 632u);
  EXPECT_FALSE(binding.bound());
}

}  // namespace
