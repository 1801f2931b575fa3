#pragma once
// The launch log of the stub programs (suite/stubs): every start of a stub appends one JSON line to
// the file named by BRENWICK_LAUNCH_LOG,
//
//   {"program":"halvorn","pid":4242,"argv":["source:popup","sett15","task912","tparam77"]}
//
// A test makes a LaunchLog, starts programs, and reads back how they were started.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace test {

struct LaunchRecord {
  std::string program;
  int64_t pid = 0;
  std::vector<std::string> argv;
};

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
  ~ScopedEnvironmentVariable() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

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

// Parses complete lines of a launch log; a line still being written (no line break yet) is left for
// the next read. A line that is not a launch record fails the test.
inline std::vector<LaunchRecord> ParseLaunchLog(const std::string& text) {
  std::vector<LaunchRecord> records;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const auto line = nlohmann::json::parse(text.substr(start, end - start), nullptr, /*allow_exceptions=*/false);
    EXPECT_TRUE(line.is_object() && line.contains("program") && line.contains("pid") && line.contains("argv"))
        << "not a launch record: " << text.substr(start, end - start);
    if (!line.is_object()) continue;
    records.push_back(
        {line.value("program", ""), line.value("pid", int64_t{0}), line.value("argv", std::vector<std::string>{})});
  }
  return records;
}

// A fresh folder with a launch log in it, named by BRENWICK_LAUNCH_LOG while the object lives. The
// folder is the test's scratch space too; it is removed at the end.
class LaunchLog {
 public:
  LaunchLog() : path_(folder_.path() / "launches.jsonl"), variable_("BRENWICK_LAUNCH_LOG", path_.string()) {}
  LaunchLog(const LaunchLog&) = delete;
  LaunchLog& operator=(const LaunchLog&) = delete;

  const std::filesystem::path& folder() const { return folder_.path(); }

  std::vector<LaunchRecord> Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseLaunchLog(text.str());
  }

  // Reads the log until it holds at least `count` records (see PollUntil).
  std::vector<LaunchRecord> WaitFor(size_t count) const {
    std::vector<LaunchRecord> records;
    const bool complete = PollUntil([&] {
      records = Read();
      return records.size() >= count;
    });
    EXPECT_TRUE(complete) << "programs did not record their start in " << path_;
    return records;
  }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  ScopedEnvironmentVariable variable_;
};

}  // namespace test
