#pragma once
// The open log file: takes whole lines from any thread and rotates when it would pass its size limit.

#include <memory>
#include <string_view>

#include "settings.h"

namespace spdlog {
class logger;
}

namespace lethrin {

// Backup files kept by rotation ("agent.1.log" the newest, "agent.3.log" the oldest).
inline constexpr size_t kRotatedFiles = 3;

class LogFile {
 public:
  // Opens the file `settings` choose (creating its folder), or answers null when it cannot be opened.
  static std::unique_ptr<LogFile> Open(const Settings& settings);

  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends `line` and a line break as one write. An urgent line reaches the file at once; others may
  // wait for Flush. Safe from any thread.
  void Write(std::string_view line, bool urgent);
  void Flush();

 private:
  explicit LogFile(std::shared_ptr<spdlog::logger> logger);
  std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace lethrin
