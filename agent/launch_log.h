#pragma once
// The launch log of the suite's stub programs: every start of a stub appends one JSON line to the file
// named by the environment variable BRENWICK_LAUNCH_LOG,
//
//   {"program":"halvorn","pid":4242,"argv":["source:popup","sett15","task912","tparam77"]}

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace agent {

inline constexpr const char* kLaunchLogVariable = "BRENWICK_LAUNCH_LOG";

struct LaunchRecord {
  std::string program;
  int64_t pid = 0;
  std::vector<std::string> argv;
};

// The complete records of the log at `path`; a line still being written is left for a later read.
std::vector<LaunchRecord> ReadLaunchLog(const std::filesystem::path& path);

// Reads the log until it holds at least `count` records. Started programs write on their own time;
// the bound only keeps a start that never happened from hanging the caller.
std::vector<LaunchRecord> WaitForLaunches(const std::filesystem::path& path, size_t count,
                                          std::chrono::milliseconds bound = std::chrono::seconds(10));

}  // namespace agent
