#pragma once
// The localized-module tests' fixture: the user's language and writing direction in the registry of
// an agent of the test's own, and a product folder named by product information.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "agent/agent.h"
#include "agent/text.h"
#include "common/module_directory.h"
#include "platform/registry.h"
#include "platform/resource_module.h"
#include "support/temp_folder.h"

namespace test {

namespace fs = std::filesystem;
namespace reg = platform::registry;

inline constexpr std::u16string_view kSetId = u".DEFAULT\\Software\\SetID";
// The product's modules are named after it; this program's own would be named after the program.
inline constexpr const char16_t* kModule = u"brenwick.dll";

class LocalizedModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { UseProductFolder(product_.path()); }

  static fs::path ModuleFolder() { return fs::path(agent::ToUtf8(common::GetModuleDirectory())); }

  void SetLanguage(std::u16string_view language) {
    ASSERT_EQ(reg::WriteString(reg::Hive::kUsers, kSetId, u"wslibsite_lang", language), 0u);
  }
  void SetRightToLeft(uint32_t rtl) { ASSERT_EQ(reg::WriteDword(reg::Hive::kUsers, kSetId, u"rtl", rtl), 0u); }

  // What product information names as the product's folder.
  void UseProductFolder(const fs::path& folder) {
    nlohmann::json info = {{"texts", {{{"id", 400}, {"section", "Desktop"}, {"text", (folder / "").string()}}}}};
    agent_.host_environment().WriteProductInfo(info.dump());
  }

  // Puts a module (a copy of the English string module: any module will do) at `path`.
  static void PlaceModule(const fs::path& path) {
    fs::create_directories(path.parent_path());
    fs::copy_file(ModuleFolder() / "lang/en-us/brenwick.txtui", path, fs::copy_options::overwrite_existing);
  }

  static std::string PathOf(const platform::ResourceModule& module) { return agent::ToUtf8(module.path()); }
  // A path written with "/", in the platform's separators.
  static std::string Native(const std::string& path) { return fs::path(path).make_preferred().string(); }

  agent::Agent agent_{agent::Mode::kManual};  // the registry database and product information of this test
  test::TempFolder product_;
};

}  // namespace test
