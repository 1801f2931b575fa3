// This program is built into a sub-folder named "AntiSpam32" (with the product-information library
// beside it): a copy of the module there looks for its modules in the same sub-folder of the product.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "agent/agent.h"
#include "agent/text.h"
#include "common/localized_module.h"
#include "platform/registry.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(AntispamFolderTest, TheFallbackLooksInTheSameSubFolderOfTheProduct) {
  agent::Agent agent(agent::Mode::kManual);
  test::TempFolder product;
  agent.host_environment().WriteProductInfo(
      nlohmann::json({{"texts", {{{"id", 400}, {"section", "Desktop"}, {"text", product.path().string()}}}}}).dump());
  ASSERT_EQ(platform::registry::WriteString(platform::registry::Hive::kUsers, u".DEFAULT\\Software\\SetID",
                                            u"wslibsite_lang", u"en-us"),
            0u);
  const fs::path expected = product / "antispam32/lang/en-us/brenwick.txtui";
  fs::create_directories(expected.parent_path());
  fs::copy_file(fs::path(std::getenv("BRENWICK_BIN_DIR")) / "lang" / "en-us" / "brenwick.txtui", expected);
  // A module straight in the product's folder is not the one this copy uses.
  fs::create_directories(product / "lang/en-us");
  fs::copy_file(expected, product / "lang/en-us/brenwick.txtui");

  const auto module = common::LoadLocalizedModule(u"brenwick.dll", true, common::kLoadAsResources);
  ASSERT_TRUE(module);
  EXPECT_EQ(fs::path(agent::ToUtf8(module.path())).lexically_normal(), expected.lexically_normal());
}

}  // namespace
