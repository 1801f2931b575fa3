/*
 * Parses the stub programs' JSON-lines launch log, and polls that log until enough starts appear.
 */
#include "agent/launch_log.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace agent {

std::vector<LaunchRecord> ReadLaunchLog(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string text = content.str();

  std::vector<LaunchRecord> records;
  size_t start = 0;
  // Only text that ends in a newline is parsed, so a last line still missing its newline is left
  // for a later read.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    // With exceptions off, a malformed line becomes a discarded value, and the object check below
    // skips it.
    const auto line = nlohmann::json::parse(text.substr(start, end - start), nullptr, /*allow_exceptions=*/false);
    if (!line.is_object()) continue;
    LaunchRecord record;
    // A missing program becomes an empty string and a missing pid becomes 0; argv entries that are
    // not strings are dropped.
    record.program = line.value("program", std::string());
    record.pid = line.value("pid", int64_t{0});
    if (const auto argv = line.find("argv"); argv != line.end() && argv->is_array()) {
      for (const auto& argument : *argv) {
        if (argument.is_string()) record.argv.push_back(argument.get<std::string>());
      }
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<LaunchRecord> WaitForLaunches(const std::filesystem::path& path, size_t count,
                                          std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::vector<LaunchRecord> records = ReadLaunchLog(path);
  // The log is read again every 5 ms; once the deadline passes, whatever was read is answered,
  // which may be fewer than count records.
  while (records.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    records = ReadLaunchLog(path);
  }
  return records;
}

}  // namespace agent
