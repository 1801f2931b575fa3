#pragma once
// The library's settings, set one by one through the entry points or read from a JSON file:
//
//   {"path": "logs/agent.log", "enabled": true, "level": 16, "max_size": 1048576,
//    "type": 0, "mode": 0, "depth": 0}
//
// Every key is optional; a relative "path" is taken from the settings file's folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/log_abi.h"

namespace lethrin {

struct Settings {
  std::u16string path;                        // the log file; empty: none chosen, nothing is written
  bool enabled = true;                        // the master switch
  uint32_t max_level = logging::kLevelDebug;  // lines with a greater level number are dropped
  uint32_t max_size = 0;                      // bytes a file may reach before it rotates; 0: no limit
  uint32_t type = 0;                          // the suite's log category: reported, not interpreted
  uint32_t mode = 0;                          // kModeAppend or kModeNewFile
  uint32_t depth = 0;                         // deepest nesting written; 0: no limit

  // Whether `other` writes to the same file in the same way (else the file must be opened anew).
  bool SameFile(const Settings& other) const {
    return path == other.path && max_size == other.max_size && mode == other.mode;
  }
};

inline constexpr uint32_t kModeAppend = 0;
inline constexpr uint32_t kModeNewFile = 1;  // each opening starts an empty file

// Settings files are small; anything larger is not one.
inline constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

// Reads the settings file at `path` into `text`. Answers kLogResultSettingsMissing when it cannot be
// read and kLogResultSettingsInvalid when it is too large to be one.
uint32_t ReadSettingsFile(const std::filesystem::path& path, std::string& text);

// Applies the JSON `text` over `settings`: present keys replace values, absent keys keep them. Answers
// kLogResultSettingsInvalid, leaving `settings` unchanged, when the text is not an object of the keys
// above with values of the right types.
uint32_t ApplySettingsJson(std::string_view text, const std::filesystem::path& base_folder, Settings& settings);

}  // namespace lethrin
