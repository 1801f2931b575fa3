#pragma once
// A launch log of the test's own: the stub programs started while the object lives record their starts
// in it (see agent/launch_log.h for the format).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/launch_log.h"
#include "platform/environment.h"
#include "support/temp_folder.h"

namespace test {

using agent::LaunchRecord;

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value)
      : name_(std::move(name)), old_(platform::GetEnvironmentVariable(name_)) {
    platform::SetEnvironmentVariable(name_, value);
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
  ~ScopedEnvironmentVariable() { platform::SetEnvironmentVariable(name_, old_); }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Polls `done` until it holds. Started programs act on their own time; the poll ends as soon as they
// have, and the bound only keeps a broken start from hanging the test.
template <class Predicate>
bool PollUntil(Predicate done, std::chrono::seconds bound = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A fresh folder with a launch log in it, named by the launch log variable while the object lives. The
// folder is the test's scratch space too; it is removed at the end.
class LaunchLog {
 public:
  LaunchLog() : path_(folder_.path() / "launches.jsonl"), variable_(agent::kLaunchLogVariable, path_.string()) {}
  LaunchLog(const LaunchLog&) = delete;
  LaunchLog& operator=(const LaunchLog&) = delete;

  const std::filesystem::path& folder() const { return folder_.path(); }

  std::vector<LaunchRecord> Read() const { return agent::ReadLaunchLog(path_); }

  // Reads the log until it holds at least `count` records.
  std::vector<LaunchRecord> WaitFor(size_t count) const {
    auto records = agent::WaitForLaunches(path_, count, std::chrono::seconds(30));
    EXPECT_GE(records.size(), count) << "programs did not record their start in " << path_;
    return records;
  }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  ScopedEnvironmentVariable variable_;
};

}  // namespace test
