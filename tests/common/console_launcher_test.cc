/*
 * Starts the console program "halvorn" and records each start in a launch log, which the tests
 * wait on to compare the program and its arguments. Parameterized cases drive each opening form
 * from this process's own folder. The ProcessDirectory cases check how a host path is cut to its
 * folder, and which error each odd path gives. A second fixture installs a host in a folder of its
 * own, with or without a console copy. It checks quoting and length limits, and that failing calls
 * start nothing, shown by a sentinel start being the only record.
 */
#include "common/console_launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <system_error>

#include "common/vpn_app_helper.h"
#include "common/win_error.h"
#include "host/errors.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/built_files.h"
#include "support/launch_log.h"

namespace {

namespace fs = std::filesystem;
using console_launcher::HostExecutable;
using test::NativePath;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::u16string Wide(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

// The test executables sit in the folder of the stub programs, so this process's own folder holds a
// console stub.
fs::path BinFolder() { return fs::path(platform::Utf16ToUtf8(GetProcessDirectory())); }

// A case has a label, a call that opens the console and answers its error code, and the argv the
// console must receive.
struct OpenCase {
  const char* name;
  std::function<uint32_t()> open;
  std::vector<std::string> argv;
};

// Gives gtest the case's label for failure messages instead of a byte dump.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// Built when the tests are registered, not during static initialisation: a case asks for this
// process's folder.
std::vector<OpenCase> OpenCases() {
  // Every application form starts with "source:popup". The execute-task-only form instead passes
  // the console's own full path as its first argument.
  return {
      {"NullArguments", [] { return OpenHalvorn(nullptr); }, {"source:popup"}},
      {"Arguments", [] { return OpenHalvorn(u"sett3 task4"); }, {"source:popup", "sett3", "task4"}},
      {"EventZero", [] { return OpenHalvornNotification(0); }, {"source:popup", "selectevent:0"}},
      {"LargestEvent",
       [] { return OpenHalvornNotification(std::numeric_limits<uint64_t>::max()); },
       {"source:popup", "selectevent:18446744073709551615"}},
      {"Task", [] { return OpenHalvornTask(15, 912, u"77"); }, {"source:popup", "sett15", "task912", "tparam77"}},
      // Values outside data may bring must stay one argument: no blank splits it, no quote escapes it.
      {"TaskParameterWithBlanks",
       [] { return OpenHalvornTask(15, 912, u"C:\\Program Files\\app one.exe"); },
       {"source:popup", "sett15", "task912", "tparamC:\\Program Files\\app one.exe"}},
      {"TaskParameterWithQuotes",
       [] { return OpenHalvornTask(15, 912, u"1\" sett99 \"x\\"); },
       {"source:popup", "sett15", "task912", "tparam1\" sett99 \"x\\"}},
      {"NegativePageLargeTask",
       [] { return OpenHalvornTask(-1, 4000000000u, u""); },
       {"source:popup", "sett-1", "task4000000000", "tparam"}},
      {"ExecuteTaskOnly",
       [] { return vpn_app_helper_t::OpenHalvornApp(); },
       {(BinFolder() / "halvorn.exe").string(), "sett27", "task1200", "executetaskonly"}},
  };
}

// The log records each console start for the test to read.
class ConsoleOpenTest : public ::testing::TestWithParam<OpenCase> {
 protected:
  test::LaunchLog log_;
};

TEST_P(ConsoleOpenTest, StartsTheConsoleBesideTheHostWithItsCommandLine) {
  // The start may be recorded after the call returns, so the test waits for one record. The size
  // check shows that no second start happened.
  ASSERT_EQ(GetParam().open(), winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "halvorn");
  EXPECT_THAT(records[0].argv, ElementsAreArray(GetParam().argv));
}

// The case label names each instance, for example
// Forms/ConsoleOpenTest.StartsTheConsoleBesideTheHostWithItsCommandLine/NullArguments.
INSTANTIATE_TEST_SUITE_P(Forms, ConsoleOpenTest, ::testing::ValuesIn(OpenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessDirectoryTest, IsTheFolderOfThisProcessWithItsSeparator) {
  // The error starts at 123 so the test can see it set to success.
  uint32_t error = 123;
  const std::u16string directory = GetProcessDirectory(error);
  EXPECT_EQ(error, winerr::kSuccess);
  EXPECT_EQ(GetProcessDirectory(), directory);
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), platform::kPathSeparator);
  // The directory ends in a separator, so a file name can be appended directly.
  EXPECT_TRUE(fs::exists(platform::Utf16ToUtf8(directory) + test::ProgramFile(u"halvorn.exe")));
}

TEST(ProcessDirectoryTest, CutsTheHostPathAfterItsLastSeparator) {
  struct Case {
    HostExecutable host;
    std::u16string directory;
    uint32_t error;
  };
  // The path is cut after its last separator, and that separator is kept. A path with no
  // separator, or an empty one, gives kGenFailure. An error that came with the host path is passed
  // through. The padded path fails with kInsufficientBuffer, while the path one letter shorter,
  // checked after the loop, still yields its root.
  const Case cases[] = {
      {{NativePath(u"/opt/suite/agent")}, NativePath(u"/opt/suite/"), winerr::kSuccess},
      {{NativePath(u"/agent")}, NativePath(u"/"), winerr::kSuccess},
      {{NativePath(u"/opt/suite/")}, NativePath(u"/opt/suite/"), winerr::kSuccess},
      {{u"agent"}, u"", winerr::kGenFailure},
      {{u""}, u"", winerr::kGenFailure},
      {{u"", winerr::kAccessDenied}, u"", winerr::kAccessDenied},
      {{NativePath(u"/") + std::u16string(32766, u'a')}, u"", winerr::kInsufficientBuffer},
  };
  for (const auto& c : cases) {
    uint32_t error = 123;
    // The path size labels which case failed.
    EXPECT_EQ(console_launcher::ProcessDirectory(c.host, error), c.directory) << c.host.path.size();
    EXPECT_EQ(error, c.error) << c.host.path.size();
  }
  EXPECT_EQ(console_launcher::ProcessDirectory(HostExecutable{NativePath(u"/") + std::u16string(32765, u'a')}),
            NativePath(u"/"));
}

TEST(ProcessDirectoryTest, ThrowingFormRaisesTheErrorWithItsText) {
  // Calls the throwing form and returns the system_error it raised, adding a failure if nothing
  // was raised.
  const auto raised = [](const HostExecutable& host) -> std::system_error {
    try {
      console_launcher::ProcessDirectory(host);
    } catch (const std::system_error& e) {
      return e;
    }
    ADD_FAILURE() << "nothing raised";
    return std::system_error(0, std::system_category());
  };
  const std::system_error no_separator = raised({u"agent"});
  EXPECT_EQ(no_separator.code(), winapi::make_win_error_code(winerr::kGenFailure));
  EXPECT_THAT(no_separator.what(), HasSubstr("GetModuleFileName returned an unexpected path"));

  const std::system_error unreadable = raised({u"", winerr::kAccessDenied});
  EXPECT_EQ(unreadable.code(), winapi::make_win_error_code(winerr::kAccessDenied));
  EXPECT_THAT(unreadable.what(), HasSubstr("GetModuleFileName failed"));
}

// A host installed in a folder of the test's own, with the console stub linked into it.
class ConsoleElsewhereTest : public ::testing::Test {
 protected:
  // A host executable in `folder`, which gets a console unless `with_console` is false.
  HostExecutable HostIn(const fs::path& folder, bool with_console = true) {
    fs::create_directories(folder);
    const std::string console = test::ProgramFile(u"halvorn.exe");
    // Only the console is copied. No host file is created, because the launcher goes by the host's
    // path alone.
    if (with_console) fs::copy_file(BinFolder() / console, folder / console);
    return {Wide(folder / "agent")};
  }

  // Failures must start nothing: a sentinel start afterwards is the only record the log gets.
  void ExpectNothingStarted() {
    // The sentinel starts the console from this process's folder directly, so the single record
    // can only be this one.
    ASSERT_EQ(platform::StartProcess(Wide(BinFolder() / "halvorn.exe"), u"sentinel"), winerr::kSuccess);
    const auto records = log_.WaitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_THAT(records[0].argv, ElementsAre("sentinel"));
  }

  test::LaunchLog log_;
};

TEST_F(ConsoleElsewhereTest, ExecuteTaskOnlyFormQuotesAConsolePathWithBlanks) {
  // The folder name has a blank, so the console path must be quoted. The recorded argv[0] comes
  // back as the whole path.
  const fs::path folder = log_.folder() / "Quenvale Suite";
  ASSERT_EQ(console_launcher::OpenHalvornApp(HostIn(folder)), winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "halvorn");
  EXPECT_THAT(records[0].argv, ElementsAre((folder / "halvorn.exe").string(), "sett27", "task1200", "executetaskonly"));
}

TEST_F(ConsoleElsewhereTest, ApplicationFormUsesTheHostsFolder) {
  ASSERT_EQ(console_launcher::OpenHalvorn(HostIn(log_.folder() / "Quenvale Suite"), u"selectevent:7"),
            winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_THAT(records[0].argv, ElementsAre("source:popup", "selectevent:7"));
}

// A host path without a separator fails both forms with kGenFailure before anything starts.
TEST_F(ConsoleElsewhereTest, HostPathWithoutSeparatorFailsWith31) {
  EXPECT_EQ(console_launcher::OpenHalvorn({u"agent"}, nullptr), winerr::kGenFailure);
  EXPECT_EQ(console_launcher::OpenHalvornApp({u"agent"}), winerr::kGenFailure);
  ExpectNothingStarted();
}

TEST_F(ConsoleElsewhereTest, UnreadableHostPathFailsWithItsError) {
  EXPECT_EQ(console_launcher::OpenHalvorn({u"", winerr::kAccessDenied}, nullptr), winerr::kAccessDenied);
  EXPECT_EQ(console_launcher::OpenHalvornApp({u"", winerr::kAccessDenied}), winerr::kAccessDenied);
  ExpectNothingStarted();
}

TEST_F(ConsoleElsewhereTest, MissingConsoleFailsWithFileNotFound) {
  // The folder exists but holds no console, so both forms fail with kFileNotFound.
  const HostExecutable host = HostIn(log_.folder() / "empty", /*with_console=*/false);
  EXPECT_EQ(console_launcher::OpenHalvorn(host, nullptr), winerr::kFileNotFound);
  EXPECT_EQ(console_launcher::OpenHalvornApp(host), winerr::kFileNotFound);
  ExpectNothingStarted();
}

TEST_F(ConsoleElsewhereTest, ExecuteTaskOnlyFormKeepsPathsWithinTheClassicLimit) {
  // A folder whose quoted console path has exactly 259 characters fits; one more does not, even though
  // the host's own (shorter) path would still fit.
  const auto folder_for_console_length = [&](size_t length, const std::string& tag) {
    const std::string prefix = (log_.folder() / ("With Blank " + tag)).string();
    // Two quotes plus "/halvorn.exe" take 14 characters, and the rest is padded with 'x'. For 259,
    // the folder takes 245 characters, the console path 257, and 259 once quoted.
    const size_t quotes_and_name = 2 + std::string("/halvorn.exe").size();  // a separator and the name
    return fs::path(prefix + std::string(length - quotes_and_name - prefix.size(), 'x'));
  };
  const fs::path longest = folder_for_console_length(259, "a");
  const fs::path too_long = folder_for_console_length(260, "b");

  // The too-long folder is tried first and must start nothing, so the one record that follows
  // belongs to the longest folder that fits.
  EXPECT_EQ(console_launcher::OpenHalvornApp(HostIn(too_long)), winerr::kInsufficientBuffer);
  EXPECT_EQ(console_launcher::OpenHalvornApp(HostIn(longest)), winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv.at(0), (longest / "halvorn.exe").string());
}

TEST_F(ConsoleElsewhereTest, ExecuteTaskOnlyFormRefusesALongHostPath) {
  // The console path would fit, but the host's path does not fit the classic buffer.
  const fs::path folder = log_.folder() / "short";
  HostExecutable host = HostIn(folder);
  // The host path becomes the folder, a separator and 260 letters, which is past the classic
  // limit. The console path in "short" would still fit.
  host.path = Wide(folder) + platform::kPathSeparator + std::u16string(260, u'a');
  EXPECT_EQ(console_launcher::OpenHalvornApp(host), winerr::kInsufficientBuffer);
  ExpectNothingStarted();
}

}  // namespace
