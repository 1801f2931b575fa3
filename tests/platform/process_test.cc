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

#include "support/launch_log.h"
#include "host/errors.h"
#include "platform/module.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The stub programs are built into the folder of the test executables.
fs::path BinFolder() {
  uint32_t error = 0;
  return fs::path(platform::Utf16ToUtf8(platform::ExecutablePath(&error))).parent_path();
}

std::u16string Wide(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& content, fs::perms permissions) {
  std::ofstream(path, std::ios::binary) << content;
  fs::permissions(path, permissions);
}

// The processes this thread started and has not reaped, zombies included (Linux lists them per thread).
std::string ChildrenOfThisThread() { return ReadFile("/proc/thread-self/children"); }

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/proc/thread-self/children")) GTEST_SKIP() << "the kernel does not list children";
  }

  test::LaunchLog log_;
  const fs::path bin_ = BinFolder();
};

TEST_F(ProcessTest, ApplicationGetsTheSplitCommandLineAsItsWholeArgv) {
  ASSERT_EQ(platform::StartProcess(Wide(bin_ / "halvorn.exe"), u"source:popup \"a b\" c\\\"d \"\" \u00fcber"),
            winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "halvorn");
  EXPECT_THAT(records[0].argv, ElementsAre("source:popup", "a b", "c\"d", "", "\u00fcber"));
}

TEST_F(ProcessTest, CommandLineNamesTheProgramInItsFirstArgument) {
  // A folder with a blank: the program path is one argument only inside quotes.
  const fs::path folder = log_.folder() / "Suite Programs";
  fs::create_directories(folder);
  fs::create_symlink(bin_ / "trenlow", folder / "trenlow");
  const std::string written = (folder / "trenlow.exe").string();

  ASSERT_EQ(platform::StartCommandLine(u"\"" + Wide(written) + u"\" --flag", {.desktop = u"Default"}),
            winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "trenlow");
  EXPECT_THAT(records[0].argv, ElementsAre(written, "--flag"));
}

TEST_F(ProcessTest, BareProgramNameIsFoundBesideTheHostExecutable) {
  ASSERT_EQ(platform::StartCommandLine(u"QEL.exe /scan"), winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "QEL");
  EXPECT_THAT(records[0].argv, ElementsAre("QEL.exe", "/scan"));
}

TEST_F(ProcessTest, StartedProgramIsNeverAChildOfTheHost) {
  ASSERT_EQ(platform::StartProcess(Wide(bin_ / "Dunmere"), u"Dunmere"), winerr::kSuccess);
  // Checked before the program can have finished: neither it nor a helper process is left to reap.
  EXPECT_THAT(ChildrenOfThisThread(), IsEmpty());
  EXPECT_EQ(log_.WaitFor(1).size(), 1u);
}

TEST_F(ProcessTest, ProgramInheritsEnvironmentAndCurrentDirectoryButNoOtherHandle) {
  // A descriptor the host opened without close-on-exec must still not reach the program.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> host_file(
      std::fopen((log_.folder() / "host-only").c_str(), "w"), &std::fclose);
  ASSERT_NE(host_file, nullptr);
  const int host_fd = fileno(host_file.get());
  const test::ScopedEnvironmentVariable marker("BRENWICK_PROBE", "inherited");
  const fs::path result = log_.folder() / "result";
  const std::string script = "{ if [ -e /proc/$$/fd/" + std::to_string(host_fd) +
                             " ]; then echo leaked; else echo closed; fi\n"
                             "  echo \"$BRENWICK_PROBE\"\n"
                             "  pwd\n"
                             "} > " +
                             result.string() + ".tmp && mv " + result.string() + ".tmp " + result.string() + "\n";
  WriteFile(log_.folder() / "probe.sh", script, fs::perms::owner_all);

  ASSERT_EQ(platform::StartCommandLine(u"sh " + Wide(log_.folder() / "probe.sh")), winerr::kSuccess);

  ASSERT_TRUE(test::PollUntil([&] { return fs::exists(result); }));
  EXPECT_EQ(ReadFile(result), "closed\ninherited\n" + fs::current_path().string() + "\n");
}

TEST_F(ProcessTest, ShellOpenStartsTheOpenerNamedByTheEnvironment) {
  const std::string opener = (bin_ / "Zellock").string();
  const test::ScopedEnvironmentVariable variable("BRENWICK_SHELL_OPEN", opener);

  ASSERT_EQ(platform::ShellOpen(u"https://example.org/a b?c=\"d\""), winerr::kSuccess);

  const auto records = log_.WaitFor(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_THAT(records[0].argv, ElementsAre(opener, "https://example.org/a b?c=\"d\""));
}

TEST_F(ProcessTest, ShellOpenReportsAMissingOpener) {
  const test::ScopedEnvironmentVariable variable("BRENWICK_SHELL_OPEN", "brenwick-no-such-opener");
  EXPECT_EQ(platform::ShellOpen(u"/tmp"), winerr::kFileNotFound);
}

struct FailureCase {
  const char* name;
  std::function<uint32_t(const fs::path& folder)> start;
  uint32_t expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase kFailureCases[] = {
    {"MissingFile", [](const fs::path& f) { return platform::StartProcess(Wide(f / "halvorn.exe"), u"x"); },
     winerr::kFileNotFound},
    {"MissingFolder", [](const fs::path& f) { return platform::StartProcess(Wide(f / "gone" / "halvorn.exe"), u"x"); },
     winerr::kPathNotFound},
    {"FileAsFolder",
     [](const fs::path& f) {
       WriteFile(f / "file", "", fs::perms::owner_read | fs::perms::owner_write);
       return platform::StartProcess(Wide(f / "file" / "halvorn.exe"), u"x");
     },
     winerr::kPathNotFound},
    {"NotExecutable",
     [](const fs::path& f) {
       WriteFile(f / "script", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
       return platform::StartProcess(Wide(f / "script.exe"), u"x");
     },
     winerr::kAccessDenied},
    {"Folder",
     [](const fs::path& f) {
       fs::create_directory(f / "folder");
       return platform::StartProcess(Wide(f / "folder"), u"x");
     },
     winerr::kAccessDenied},
    {"NotAProgram",
     [](const fs::path& f) {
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

TEST_P(ProcessFailureTest, FailsSynchronouslyAndStartsNothing) {
  EXPECT_EQ(GetParam().start(log_.folder()), GetParam().expected);
  EXPECT_THAT(ChildrenOfThisThread(), IsEmpty());
  EXPECT_THAT(log_.Read(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
