#pragma once
// The suite's script scanning and real-time file scan as the agent plays them: their detections
// written into the events storage, with the payloads those components write.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/guid.h"

namespace agent {

class Agent;

// The script scanning's events.
inline constexpr qv::Guid kScriptScanEventSource = qv::Guid::Parse("{13377467-207B-8AC6-AD4C-A317CAC87626}");
inline constexpr qv::Guid kPowerShellDetectionEventType = qv::Guid::Parse("{7BB73C96-1361-BEEA-964C-A427B628174F}");
inline constexpr qv::Guid kOfficeDetectionEventType = qv::Guid::Parse("{0DC4353D-E1BA-8041-6143-1855D1137BDA}");
// The real-time scan's: detections of infected files, and the cleaning component's events.
inline constexpr qv::Guid kFileScanEventSource = qv::Guid::Parse("{C08D636F-E289-8C84-CF45-87F294A8C8A0}");
inline constexpr qv::Guid kFileDetectionEventType = qv::Guid::Parse("{B08F59B0-C52B-BE64-AB4D-E37DB27A3E21}");
inline constexpr qv::Guid kCleaningEventSource = qv::Guid::Parse("{C09AC55B-0A02-A989-0F41-0EC8E16EB4CF}");
inline constexpr qv::Guid kFileCleanedEventType = qv::Guid::Parse("{CE86D8E6-A594-B44C-3448-B2261C4EF26C}");
inline constexpr qv::Guid kRestartNeededEventType = qv::Guid::Parse("{15EEAF72-8846-BDA2-6D45-96D0C55FC505}");
inline constexpr qv::Guid kUnwantedApplicationEventType = qv::Guid::Parse("{FC56597E-9BB8-BF98-694C-7A6EE5F2AC1B}");

enum class ScriptKind { kPowerShell, kOfficeMacro };

// The payloads. `name` is written as UTF-16 code units ending in a 0; the detected object's name
// left out when none is given.
std::vector<uint8_t> ScriptDetectionPayload(const std::optional<std::u16string>& name);
// `process_stopped` none: the field is left out of the payload.
std::vector<uint8_t> FileDetectionPayload(const std::u16string& file_path, std::optional<uint32_t> process_stopped);
std::vector<uint8_t> UnwantedApplicationPayload(const std::u16string& name);

// Stores the components' events.
void StoreScriptDetection(Agent& agent, uint64_t event_id, ScriptKind kind, const std::u16string& name);
void StoreFileDetection(Agent& agent, uint64_t event_id, const std::u16string& file_path, bool process_stopped);
void StoreFileCleaned(Agent& agent, uint64_t event_id);
void StoreRestartNeeded(Agent& agent, uint64_t event_id);
void StoreUnwantedApplication(Agent& agent, uint64_t event_id, const std::u16string& name);

}  // namespace agent
