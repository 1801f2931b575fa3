// The VPN application helper against the substitute agent: what the product agent knows of the VPN
// module (the data-provider stand-in reads the agent's file), the VPN window (the agent's window
// table) and the programs started (the agent's process hook and the stubs' launch log).

#include "common/vpn_app_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "agent/scenario.h"
#include "agent/text.h"
#include "common/module_directory.h"
#include "common/product_identifier.h"
#include "common/product_info_binding.h"
#include "host/errors.h"
#include "platform/library.h"
#include "suite/sorvick/sorvick_diagnostics.h"
#include "support/built_files.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The module id VpnModuleId gives for the default product identifier, and also for one with no
// dot, empty or missing.
constexpr const char16_t* kVpnModule = u"com.quenvale.vpn";
// OpenApp logs under this name; log_.Has matches a message by the logging function's name and its
// text.
constexpr const char* kOpenApp = "vpn_app_helper_t::OpenApp";

// Goes through UTF-8 so a path reaches the agent's API as a UTF-16 string.
std::u16string Wide(const fs::path& path) { return agent::FromUtf8(path.string()); }

// The test program sits beside the built stand-ins and stubs, as the product sits beside them.
fs::path BinFolder() { return fs::path(agent::ToUtf8(common::GetModuleDirectory())); }

// One process start read from the agent's timeline; result is the start's own result code, 0 when
// it succeeded.
struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  uint32_t result = 0;
};

class VpnAppHelperTest : public ::testing::Test {
 protected:
  agent::ProductAgentData& product_agent() { return agent_.host_environment().product_agent(); }
  agent::HostWindows& windows() { return agent_.host_environment().windows(); }

  // The starts the product made, as the process hook reported them.
  std::vector<Launch> Launches() {
    std::vector<Launch> launches;
    for (const auto& entry : agent_.timeline().Entries(agent::TimelineKind::kLaunch)) {
      const auto& fields = entry.detail.fields;
      launches.push_back({fields["program"], fields["arguments"], fields["result"]});
    }
    return launches;
  }
  std::vector<std::u16string> WindowEntries() {
    std::vector<std::u16string> texts;
    for (const auto& entry : agent_.timeline().Entries(agent::TimelineKind::kWindow)) texts.push_back(entry.text);
    return texts;
  }

  // A folder with the VPN launcher stub in it and, in `controller`, the path of a controller
  // application there.
  fs::path LauncherFolder(const std::string& name, bool with_launcher = true) {
    // create_directories tolerates an existing folder; with_launcher false leaves the folder
    // empty, so any start from it fails.
    const fs::path folder = scratch_ / name;
    fs::create_directories(folder);
    const std::string launcher = test::ProgramFile(u"Zellock.exe");
    if (with_launcher) fs::copy_file(BinFolder() / launcher, folder / launcher);
    return folder;
  }

  void ExpectNothingStartedOrShown() {
    EXPECT_THAT(Launches(), IsEmpty());
    EXPECT_THAT(WindowEntries(), IsEmpty());
  }

  // Members are built in declaration order and destroyed in reverse, so the log capture exists for
  // the agent's whole life and the scratch folder outlives neither.
  test::LogCapture log_;
  agent::Agent agent_;
  test::TempFolder scratch_;
};

// The console's VPN page: the execute-task-only form, beside this process's executable.
void ExpectConsoleOpened(const std::vector<Launch>& launches) {
  // Exactly one start is allowed, and it must be the console program with the three arguments that
  // open its VPN page.
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, "halvorn.exe");
  EXPECT_THAT(launches[0].arguments, ElementsAre("sett27", "task1200", "executetaskonly"));
  EXPECT_EQ(launches[0].result, 0u);
}

TEST_F(VpnAppHelperTest, AModuleTheAgentDoesNotKnowOpensTheConsolesVpnPage) {
  windows().Open(vpn_app::kWindowClass, true);  // not asked for: the module is not installed

  EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess);

  ExpectConsoleOpened(Launches());
  EXPECT_THAT(WindowEntries(), IsEmpty());
  // The log shows the path taken: no module information, the status query failing with 1168, then
  // the fall-back to the console.
  EXPECT_TRUE(log_.Has("vpn_app_helper_t::GetModuleStatus", "spModuleInfo is null"));
  EXPECT_TRUE(log_.Has("vpn_app_helper_t::IsAppInstalled", "GetModuleStatus failed:1168"));
  // The launched program records its own start, under its name without the extension, once it has
  // run.
  const auto records = agent_.host_environment().WaitForLaunches(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "halvorn");
}

TEST_F(VpnAppHelperTest, AModuleThatIsNotInstalledOpensTheConsolesVpnPage) {
  const fs::path folder = LauncherFolder("vpn");
  windows().Open(vpn_app::kWindowClass, true);
  // Every status but 0 counts as not installed; 0, used in the next tests, counts as installed.
  for (const int32_t status : {1, -1, 2}) {
    SCOPED_TRACE(status);
    product_agent().SetModule(kVpnModule, status, Wide(folder / "QvVpn.exe"));
    // Earlier iterations' starts stay in the timeline, so only those after this count are checked.
    const size_t before = Launches().size();

    EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess);

    const auto launches = Launches();
    ExpectConsoleOpened({launches.begin() + static_cast<ptrdiff_t>(before), launches.end()});
    EXPECT_TRUE(log_.Has("vpn_app_helper_t::GetModuleStatus", "Vpn get module status:" + std::to_string(status)));
  }
  EXPECT_THAT(WindowEntries(), IsEmpty());
}

TEST_F(VpnAppHelperTest, AnInstalledModuleWithItsWindowOpenGetsItRestoredAndStartsNothing) {
  product_agent().SetModule(kVpnModule, 0, Wide(LauncherFolder("vpn") / "QvVpn.exe"));
  const uint64_t window = windows().Open(vpn_app::kWindowClass, true);

  EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess);

  EXPECT_THAT(Launches(), IsEmpty());
  EXPECT_THAT(WindowEntries(), ElementsAre(u"window \"QvVpn_ui_window_class_name\" restored",
                                           u"window \"QvVpn_ui_window_class_name\" brought to the foreground"));
  // The window ends up not minimized and in the foreground, matching the two timeline entries in
  // that order.
  const auto state = windows().Find(vpn_app::kWindowClass);
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->minimized);
  EXPECT_EQ(windows().foreground(), window);
  EXPECT_TRUE(log_.Has(kOpenApp, "Show vpn ui"));
  EXPECT_TRUE(log_.Has("vpn_app_helper_t::GetModuleStatus", "Vpn get module status:0"));
}

TEST_F(VpnAppHelperTest, AnInstalledModuleWithoutAWindowStartsTheLauncherBesideItsController) {
  // A folder with a blank: the launcher's path must stay one argument.
  const fs::path folder = LauncherFolder("Quenvale VPN");
  const fs::path controller = folder / "QvVpnController.exe";
  product_agent().SetModule(kVpnModule, 0, Wide(controller));
  // A window of another class does not count, so the launcher is started instead.
  windows().Open(u"SomeOtherWindowClass", false);

  EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess);

  const auto launches = Launches();
  ASSERT_EQ(launches.size(), 1u);
  // The timeline names the file with its extension, while the launched program's own record drops
  // it.
  EXPECT_EQ(launches[0].program, "Zellock.exe");
  EXPECT_EQ(launches[0].result, 0u);
  const auto records = agent_.host_environment().WaitForLaunches(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "Zellock");
  // The launcher's full path, blank included, arrives as the single element of argv.
  EXPECT_THAT(records[0].argv, ElementsAre((folder / "Zellock.exe").string()));
  EXPECT_THAT(WindowEntries(), IsEmpty());
  // The launcher is taken from the folder of the controller path the module reported.
  EXPECT_TRUE(log_.Has(kOpenApp, "controller app path is " + controller.string()));
}

TEST_F(VpnAppHelperTest, AControllerPathThatLeadsToNoLauncherFailsWithItsError) {
  struct Case {
    const char* name;
    std::optional<std::u16string> controller;
    uint32_t result;
    std::string logged;
  };
  const fs::path empty = LauncherFolder("empty", /*with_launcher=*/false);
  const std::string missing_launcher = (empty / "Zellock.exe").string();
  // No path gives kGenFailure, a bare file name kBadPathName, and a folder without the launcher
  // kFileNotFound, logged as error 2 with the launcher path that was tried.
  const Case cases[] = {
      {"NoPath", std::nullopt, winerr::kGenFailure, "Path for controller is null"},
      {"BareName", u"QvVpn.exe", winerr::kBadPathName, "controller app path has no folder: QvVpn.exe"},
      {"NoLauncherThere", Wide(empty / "QvVpn.exe"), winerr::kFileNotFound,
       "error 2 launching command line: " + missing_launcher},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    product_agent().SetModule(kVpnModule, 0, c.controller);
    EXPECT_EQ(vpn_app_helper_t::Open(), c.result);
    EXPECT_TRUE(log_.Has(kOpenApp, c.logged));
  }
  // A start may be recorded, but only as failed.
  for (const Launch& launch : Launches()) EXPECT_NE(launch.result, 0u) << launch.program << " was started";
  // The launched program's own record is empty, so nothing actually ran.
  EXPECT_THAT(agent_.host_environment().Launches(), IsEmpty());
}

TEST_F(VpnAppHelperTest, ADataProviderThatCannotBeStartedAnswers575AndOpensNothing) {
  product_agent().SetModule(kVpnModule, 0, Wide(LauncherFolder("vpn") / "QvVpn.exe"));
  windows().Open(vpn_app::kWindowClass, true);
  // The identifier source reads product information from the folder this program runs from.
  common::ProductIdentifierSource identifier(common::GetModuleDirectory());

  // No library in the folder looked in.
  EXPECT_EQ(vpn_app::Open(Wide(scratch_.path()) + platform::kPathSeparator, identifier), winerr::kAppInitFailure);
  // The client's init fails.
  product_agent().SetInitResult(winerr::kAccessDenied);
  // The client's init failure is answered with kAppInitFailure and logged with the init's own
  // code, 5 for kAccessDenied.
  EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kAppInitFailure);
  EXPECT_TRUE(log_.Has("vpn_app_helper_t::Open", "The product agent's client could not be started, err=5"));

  // Neither failure started a program or touched a window.
  ExpectNothingStartedOrShown();
  product_agent().SetInitResult(0);
  // Nothing about the failure is remembered: once init succeeds again, the open restores the
  // window, giving its two entries.
  EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess) << "the next open asks again";
  EXPECT_EQ(WindowEntries().size(), 2u);
}

TEST_F(VpnAppHelperTest, GivesBackTheModuleInformationAndTheClientAndUnloadsTheLibrary) {
  const std::u16string library_path = Wide(BinFolder() / test::LibraryFile(u"sorvick.dll"));
  // Checked first, so the final check shows the library unloaded again rather than never loaded.
  ASSERT_FALSE(platform::Library::IfLoadedAt(library_path)) << "nothing in this test loaded it yet";
  {
    // Held by the test, so that the counts survive each open's unload.
    const platform::Library held = platform::Library::Load(library_path);
    ASSERT_TRUE(held);
    const auto counts = held.Function<SorvickObjectCountsFn>(kSorvickObjectCountsSymbol);
    ASSERT_NE(counts, nullptr);
    const auto expect_all_given_back = [&](const char* flow) {
      // Both counts start at 1, so zeros can only come from the library's answer.
      SorvickCounts live{1, 1};
      counts(&live);
      EXPECT_EQ(live.clients, 0u) << flow;
      EXPECT_EQ(live.module_infos, 0u) << flow;
    };
    const fs::path controller = LauncherFolder("vpn") / "QvVpn.exe";

    // Status 3 is not installed, so this open takes the console path.
    product_agent().SetModule(kVpnModule, 3, Wide(controller));
    EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess);
    expect_all_given_back("not installed");

    product_agent().SetModule(kVpnModule, 0, Wide(controller));
    EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess);
    expect_all_given_back("started");

    // With the window open now, the third open restores it instead of starting the launcher.
    windows().Open(vpn_app::kWindowClass, false);
    EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess);
    expect_all_given_back("restored");

    product_agent().SetInitResult(winerr::kGenFailure);
    EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kAppInitFailure);
    expect_all_given_back("init failed");
  }
  // Once held is gone the library is no longer loaded, so every open's load was matched by an
  // unload.
  EXPECT_FALSE(platform::Library::IfLoadedAt(library_path));
}

// The scenario actions set what the helper finds: the module, the client's init, the window.
TEST(VpnScenarioTest, ActionsSetTheModuleTheClientsInitAndTheWindow) {
  struct Case {
    const char* name;
    std::string steps;  // after the module was made installed with its controller
    uint32_t result;
    const char* program;  // started, or null
    size_t window_entries;
  };
  const test::TempFolder folder;
  const std::string launcher = test::ProgramFile(u"Zellock.exe");
  // The launcher sits beside the controller, so the Installed case can start it.
  fs::copy_file(BinFolder() / launcher, folder / launcher);
  const fs::path controller = folder / "QvVpn.exe";
  // With "org.example.suite" as the identifier the helper asks for "org.example.vpn", which is
  // unknown until the last row adds it along with a window.
  const Case cases[] = {
      {"Installed", "", winerr::kSuccess, "Zellock.exe", 0},
      {"WindowOpen", R"({"at": 0, "do": "vpn_window"})", winerr::kSuccess, nullptr, 2},
      {"WindowClosedAgain", R"({"at": 0, "do": "vpn_window"}, {"at": 0, "do": "vpn_window", "open": false})",
       winerr::kSuccess, "Zellock.exe", 0},
      {"NotInstalled", R"({"at": 0, "do": "vpn_module", "status": 4})", winerr::kSuccess, "halvorn.exe", 0},
      {"Unknown", R"({"at": 0, "do": "vpn_module", "known": false})", winerr::kSuccess, "halvorn.exe", 0},
      {"OtherProduct",
       R"({"at": 0, "do": "product_text", "id": 44, "section": "Desktop", "text": "org.example.suite"})",
       winerr::kSuccess, "halvorn.exe", 0},
      {"OtherProductsModule",
       R"({"at": 0, "do": "product_text", "id": 44, "section": "Desktop", "text": "org.example.suite"},
          {"at": 0, "do": "vpn_module", "module": "org.example.vpn"}, {"at": 0, "do": "vpn_window"})",
       winerr::kSuccess, nullptr, 2},
      {"InitFails", R"({"at": 0, "do": "product_agent_init", "result": 87})", winerr::kAppInitFailure, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh agent per case keeps one case's steps from reaching the next.
    agent::Agent agent;
    nlohmann::json installed = {{"at", 0}, {"do", "vpn_module"}, {"controller_app_path", controller.string()}};
    // The step making the module installed always comes first, and a case's own steps are appended
    // after it in the same JSON array.
    const std::string steps = installed.dump() + (c.steps.empty() ? "" : ", " + c.steps);
    agent::ScenarioContext context{agent};
    agent::PlayScenario(agent, agent::ParseScenario(R"({"steps": [)" + steps + "]}"), context);

    EXPECT_EQ(vpn_app_helper_t::Open(), c.result);

    const auto launches = agent.timeline().Entries(agent::TimelineKind::kLaunch);
    // A null program means the case must start nothing at all.
    if (c.program == nullptr) {
      EXPECT_THAT(launches, IsEmpty());
    } else {
      ASSERT_EQ(launches.size(), 1u);
      EXPECT_EQ(launches[0].detail.fields["program"], c.program);
    }
    EXPECT_EQ(agent.timeline().Entries(agent::TimelineKind::kWindow).size(), c.window_entries);
  }
}

TEST(VpnModuleIdTest, IsTheProductIdentifierCutBeforeItsLastDotFollowedByVpn) {
  struct Case {
    std::u16string identifier;
    std::u16string module;
  };
  // "org.example.suite.home" is cut before its last dot to "org.example.suite" and ".vpn" is
  // added; ".desktop" keeps an empty prefix, giving ".vpn".
  const Case cases[] = {
      {u"com.quenvale.desktop", u"com.quenvale.vpn"},
      {u"org.example.suite.home", u"org.example.suite.vpn"},
      {u"suite.", u"suite.vpn"},
      {u".desktop", u".vpn"},
      {u"desktop", u"com.quenvale.vpn"},
      {u"", u"com.quenvale.vpn"},
      {common::kProductIdentifierMissing, u"com.quenvale.vpn"},
  };
  for (const Case& c : cases) EXPECT_EQ(vpn_app::VpnModuleId(c.identifier), c.module) << agent::ToUtf8(c.identifier);
}

TEST_F(VpnAppHelperTest, TheProductIdentifierComesFromProductInformationAsItIsNow) {
  // The shared source answers the current product text on every call, as the second check shows.
  common::ProductIdentifierSource& identifier = common::ModuleProductIdentifier();
  EXPECT_EQ(identifier.Identifier(), u"com.quenvale.desktop");
  agent_.SetProductText(common::kTextProductIdentifier, common::kSectionDesktop, u"org.example.suite.home");
  EXPECT_EQ(identifier.Identifier(), u"org.example.suite.home") << "the object made once answers the new text";

  // The module the open asks about follows the identifier.
  product_agent().SetModule(u"org.example.suite.vpn", 0, Wide(LauncherFolder("vpn") / "QvVpn.exe"));
  windows().Open(vpn_app::kWindowClass, true);
  EXPECT_EQ(vpn_app_helper_t::Open(), winerr::kSuccess);
  EXPECT_EQ(WindowEntries().size(), 2u);
  EXPECT_THAT(Launches(), IsEmpty());
}

TEST_F(VpnAppHelperTest, WithoutTheProductInformationObjectTheVpnModuleIsTheDefault) {
  common::ProductIdentifierSource no_library(Wide(scratch_.path()) + platform::kPathSeparator);
  // A folder without the library gives the missing identifier.
  EXPECT_EQ(no_library.Identifier(), common::kProductIdentifierMissing);

  // Product information set to refuse the interface also gives the missing identifier.
  agent_.host_environment().WriteProductInfo(R"({"answer_interface": false})");
  common::ProductIdentifierSource refused(common::GetModuleDirectory());
  EXPECT_EQ(refused.Identifier(), common::kProductIdentifierMissing);

  // "com.quenvale.vpn" is installed; the identifier of the refusing object leads there too.
  product_agent().SetModule(kVpnModule, 0, Wide(LauncherFolder("vpn") / "QvVpn.exe"));
  windows().Open(vpn_app::kWindowClass, true);
  // The missing identifier maps to the default module, which is installed, so the open restores
  // its window.
  EXPECT_EQ(vpn_app::Open(common::GetModuleDirectory(), refused), winerr::kSuccess);
  EXPECT_EQ(WindowEntries().size(), 2u);
}

}  // namespace
