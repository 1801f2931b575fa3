// String modules on Linux: bundle files have a size no real module reaches, and links are followed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/localized_module.h"
#include "common/localized_module_fixture.h"
#include "support/string_module.h"

namespace {

using namespace test;

TEST_F(LocalizedModuleTest, AModuleLargerThanAnyStringTableIsNotLoaded) {
  SetLanguage(u"xx-huge");
  const fs::path path = product_.path() / "lang/xx-huge/brenwick.txtui";
  fs::create_directories(path.parent_path());
  // A well-formed bundle of one string of 9 million characters: 18 MB, more than a string module may be.
  test::WriteStringModule(path, {{155, std::u16string(9'000'000, u'a')}});
  EXPECT_FALSE(common::LoadLocalizedModule(kModule, true, common::kLoadAsResources));
  fs::remove(path);
  fs::create_directory_symlink(ModuleFolder() / "lang/en-us", product_.path() / "lang/xx-link");
  SetLanguage(u"xx-link");
  EXPECT_TRUE(common::LoadLocalizedModule(kModule, true, common::kLoadAsResources)) << "a link to a module is read";
}

}  // namespace
