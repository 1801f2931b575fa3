#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/errors.h"
#include "platform/process_fixture.h"

// What a start leaves behind on Linux: no child to reap, no descriptor but standard input, output and
// error, the same environment and current directory.
namespace {

using namespace test;
using ::testing::IsEmpty;

// The processes this thread started and has not reaped, zombies included (Linux lists them per thread).
std::string ChildrenOfThisThread() { return ReadFile("/proc/thread-self/children"); }

class PosixProcessTest : public ProcessTest {
 protected:
  void SetUp() override {
    if (!fs::exists("/proc/thread-self/children")) GTEST_SKIP() << "the kernel does not list children";
  }
};

TEST_F(PosixProcessTest, StartedProgramIsNeverAChildOfTheHost) {
  ASSERT_EQ(platform::StartProcess(Wide(bin_ / "Dunmere"), u"Dunmere"), winerr::kSuccess);
  // Checked before the program can have finished: neither it nor a helper process is left to reap.
  EXPECT_THAT(ChildrenOfThisThread(), IsEmpty());
  EXPECT_EQ(log_.WaitFor(1).size(), 1u);
}

TEST_F(PosixProcessTest, ProgramInheritsEnvironmentAndCurrentDirectoryButNoOtherHandle) {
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

// A failed start leaves no process behind either: a file without execute permission.
TEST_F(PosixProcessTest, ANotExecutableFileIsDeniedAndLeavesNoChild) {
  WriteFile(log_.folder() / "script", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(platform::StartProcess(Wide(log_.folder() / "script.exe"), u"x"), winerr::kAccessDenied);
  EXPECT_THAT(ChildrenOfThisThread(), IsEmpty());
  EXPECT_THAT(log_.Read(), IsEmpty());
}

}  // namespace
