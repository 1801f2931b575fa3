#pragma once
// The events storage's payloads of the script scanning and the real-time scan (script_detection.fbs,
// file_detection.fbs, unwanted_application.fbs). They come from other components: each buffer is
// verified before anything is read from it, and none is answered for a buffer that does not verify.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace threats {

struct ScriptDetection {
  std::u16string name;  // the detected object's name; empty when the payload lacks it
};

struct FileDetection {
  uint32_t process_stopped = 0;  // 0 when the payload lacks it
};

struct UnwantedApplication {
  std::u16string name;  // the application's name; empty when the payload lacks it
};

std::optional<ScriptDetection> ReadScriptDetection(std::span<const uint8_t> payload);
std::optional<FileDetection> ReadFileDetection(std::span<const uint8_t> payload);
std::optional<UnwantedApplication> ReadUnwantedApplication(std::span<const uint8_t> payload);

}  // namespace threats
