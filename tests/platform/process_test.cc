/*
 * Tests starting programs on every platform. StartProcess takes an explicit program and command
 * line. StartCommandLine finds the program in the line's first argument. ShellOpen hands a target
 * to the opener named by BRENWICK_SHELL_OPEN. Each stub program that starts writes a record to the
 * fixture's launch log, and the tests wait on the log to compare the program name and argv. The
 * failure cases check that every error comes back from the call itself while the log stays empty.
 */
#include "platform/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "host/errors.h"
#include "platform/process_fixture.h"

namespace {

using namespace test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(ProcessTest, ApplicationGetsTheSplitCommandLineAsItsWholeArgv) {
  // The line is split by the Windows runtime rules and nothing is put in front, so argv is exactly
  // these five items: the quotes group "a b", the backslash makes the quote after it literal, ""
  // gives an empty argument, and ü arrives as UTF-8.
  ASSERT_EQ(platform::StartProcess(Wide(bin_ / "halvorn.exe"), u"source:popup \"a b\" c\\\"d \"\" \u00fcber"),
            winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  // The recorded program name carries no ".exe".
  EXPECT_EQ(records[0].program, "halvorn");
  EXPECT_THAT(records[0].argv, ElementsAre("source:popup", "a b", "c\"d", "", "\u00fcber"));
}

TEST_F(ProcessTest, CommandLineNamesTheProgramInItsFirstArgument) {
  // A folder with a blank: the program path is one argument only inside quotes.
  const fs::path folder = log_.folder() / "Suite Programs";
  fs::create_directories(folder);
  // The stub is copied into a folder whose name has a blank, so the path only holds together if
  // the quoting is honoured.
  fs::copy_file(bin_ / ProgramFile(u"trenlow.exe"), folder / ProgramFile(u"trenlow.exe"));
  const std::string written = (folder / "trenlow.exe").string();

  // The desktop option is passed as well; the test only requires that the start still succeeds
  // with it.
  ASSERT_EQ(platform::StartCommandLine(u"\"" + Wide(written) + u"\" --flag", {.desktop = u"Default"}),
            winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "trenlow");
  // argv[0] is the path exactly as written between the quotes, without the quotes.
  EXPECT_THAT(records[0].argv, ElementsAre(written, "--flag"));
}

TEST_F(ProcessTest, BareProgramNameIsFoundBesideTheHostExecutable) {
  // No folder is given, so the program has to be looked up beside the host executable; argv[0]
  // keeps the bare name as written.
  ASSERT_EQ(platform::StartCommandLine(u"QEL.exe /scan"), winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "QEL");
  EXPECT_THAT(records[0].argv, ElementsAre("QEL.exe", "/scan"));
}

TEST_F(ProcessTest, ShellOpenStartsTheOpenerNamedByTheEnvironment) {
  const std::string opener = (bin_ / ProgramFile(u"Zellock.exe")).string();
  const test::ScopedEnvironmentVariable variable("BRENWICK_SHELL_OPEN", opener);

  // The blank, the question mark and the quotes in the target must all reach the opener as one
  // argument, unchanged.
  ASSERT_EQ(platform::ShellOpen(u"https://example.org/a b?c=\"d\""), winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_THAT(records[0].argv, ElementsAre(opener, "https://example.org/a b?c=\"d\""));
}

TEST_F(ProcessTest, ShellOpenReportsAMissingOpener) {
  const test::ScopedEnvironmentVariable variable("BRENWICK_SHELL_OPEN", "brenwick-no-such-opener");
  // An opener name that resolves to no program makes ShellOpen itself fail with file-not-found.
  EXPECT_EQ(platform::ShellOpen(u"/tmp"), winerr::kFileNotFound);
}

// One failure case: a label for the test name, a start function that builds its paths inside the
// log's folder, and the error code the function must return.
struct FailureCase {
  const char* name;
  std::function<uint32_t(const fs::path& folder)> start;
  uint32_t expected;
};

// GoogleTest prints the parameter through this, so a failure shows the case's name instead of raw
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase kFailureCases[] = {
    {"MissingFile", [](const fs::path& f) { return platform::StartProcess(Wide(f / "halvorn.exe"), u"x"); },
     winerr::kFileNotFound},
    {"MissingFolder", [](const fs::path& f) { return platform::StartProcess(Wide(f / "gone" / "halvorn.exe"), u"x"); },
     winerr::kPathNotFound},
    {"FileAsFolder",
     [](const fs::path& f) {
       // A plain file used as a folder inside the path answers path-not-found, the same as a
       // missing folder.
       WriteFile(f / "file", "", fs::perms::owner_read | fs::perms::owner_write);
       return platform::StartProcess(Wide(f / "file" / "halvorn.exe"), u"x");
     },
     winerr::kPathNotFound},
    {"Folder",
     [](const fs::path& f) {
       fs::create_directory(f / "folder");
       return platform::StartProcess(Wide(f / "folder"), u"x");
     },
     winerr::kAccessDenied},
    {"NotAProgram",
     [](const fs::path& f) {
       // The file has execute permission but no recognizable program format, which gives
       // bad-exe-format rather than access-denied.
       WriteFile(f / "garbage", std::string("\x01\x02 not a program\n"), fs::perms::owner_all);
       return platform::StartProcess(Wide(f / "garbage"), u"x");
     },
     winerr::kBadExeFormat},
    {"NoApplication", [](const fs::path&) { return platform::StartProcess(u"", u"x"); }, winerr::kInvalidParameter},
    {"EmptyCommandLine", [](const fs::path&) { return platform::StartCommandLine(u""); }, winerr::kInvalidParameter},
    {"UnknownBareName", [](const fs::path&) { return platform::StartCommandLine(u"brenwick-no-such-program.exe --x"); },
     winerr::kFileNotFound},
    {"QuotedPathWithMissingFolder",
     [](const fs::path& f) { return platform::StartCommandLine(u"\"" + Wide(f / "no such" / "x.exe") + u"\" a"); },
     winerr::kPathNotFound},
};

class ProcessFailureTest : public ProcessTest, public ::testing::WithParamInterface<FailureCase> {};

// The log is read right after the call returns, so an empty log means the error was reported
// before any program ran.
TEST_P(ProcessFailureTest, FailsSynchronouslyAndStartsNothing) {
  EXPECT_EQ(GetParam().start(log_.folder()), GetParam().expected);
  EXPECT_THAT(log_.Read(), IsEmpty());
}

// The name generator gives each instantiated test its case's name.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
