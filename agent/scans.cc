/*
 * Builds the flatbuffer payloads of script, file and unwanted-application detections and stores
 * them, with their event source and type, in the agent's fake events storage. Each payload
 * function makes its own builder, writes every string through Units, finishes the root table and
 * copies the bytes out through Finished. The Store functions choose the source and type GUIDs,
 * attach a payload (an empty one for cleaned-file and restart events) and a readable line saying
 * what happened.
 */
#include "agent/scans.h"

#include "agent/agent.h"
#include "agent/components/events_storage_fake.h"
#include "agent/text.h"
#include "notifiers/threats/file_detection_generated.h"
#include "notifiers/threats/script_detection_generated.h"
#include "notifiers/threats/unwanted_application_generated.h"

namespace agent {
namespace {

namespace payload = threats::payload;

// Copies each UTF-16 code unit and appends a 0, so u"ab" becomes {0x61, 0x62, 0}. Callers create
// these vectors before starting the table that refers to them, as flatbuffers requires.
flatbuffers::Offset<flatbuffers::Vector<uint16_t>> Units(flatbuffers::FlatBufferBuilder& builder,
                                                         const std::u16string& text) {
  std::vector<uint16_t> units(text.begin(), text.end());
  units.push_back(0);
  return builder.CreateVector(units);
}

// Only valid after builder.Finish; the copy outlives the builder that owns the buffer.
std::vector<uint8_t> Finished(flatbuffers::FlatBufferBuilder& builder) {
  return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

// Fills a StoredEvent and hands it to the EventsStorageFake together with `what`, the readable
// line for the event.
void Store(Agent& agent, uint64_t event_id, const qv::Guid& source, const qv::Guid& type, std::vector<uint8_t> bytes,
           const std::u16string& what) {
  StoredEvent event;
  event.event_id = event_id;
  event.source_id = source;
  event.type_id = type;
  event.payload_bytes = std::move(bytes);
  agent.fake<EventsStorageFake>().Store(event, what);
}

}  // namespace

std::vector<uint8_t> ScriptDetectionPayload(const std::optional<std::u16string>& name) {
  flatbuffers::FlatBufferBuilder builder;
  // A null offset is skipped when the table is built, so a missing name leaves the field absent
  // rather than empty.
  const auto name_units = name ? Units(builder, *name) : flatbuffers::Offset<flatbuffers::Vector<uint16_t>>();
  const auto detection = Units(builder, u"Script.Downloader.Generic");
  const auto object = payload::CreateDetectedObject(builder, name_units, detection);
  const auto host = Units(builder, u"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
  builder.Finish(payload::CreateScriptDetection(builder, object, host));
  return Finished(builder);
}

std::vector<uint8_t> FileDetectionPayload(const std::u16string& file_path, std::optional<uint32_t> process_stopped) {
  flatbuffers::FlatBufferBuilder builder;
  const auto path = Units(builder, file_path);
  const auto detection = Units(builder, u"Trojan.Agent.Generic");
  const auto process = Units(builder, u"C:\\Windows\\explorer.exe");
  // The fields are added one by one, not through a Create helper, so that process_stopped can be
  // left out entirely.
  payload::FileDetectionBuilder detection_builder(builder);
  detection_builder.add_file_path(path);
  detection_builder.add_detection_name(detection);
  detection_builder.add_process_path(process);
  detection_builder.add_action(3);
  // A builder leaves out fields that hold their default; forcing keeps a written 0 in the buffer.
  builder.ForceDefaults(true);
  // With defaults forced, a given 0 is written; nullopt adds nothing.
  if (process_stopped) detection_builder.add_process_stopped(*process_stopped);
  builder.Finish(detection_builder.Finish());
  return Finished(builder);
}

std::vector<uint8_t> UnwantedApplicationPayload(const std::u16string& name) {
  flatbuffers::FlatBufferBuilder builder;
  const auto detection = Units(builder, u"PUA.Bundler.Generic");
  const auto application_name = Units(builder, name);
  // The path is made from the name, so u"Foo" gives C:\Users\Public\Downloads\Foo.exe.
  const auto path = Units(builder, u"C:\\Users\\Public\\Downloads\\" + name + u".exe");
  const auto application = payload::CreateApplication(builder, application_name, path);
  builder.Finish(payload::CreateUnwantedApplication(builder, detection, 1, application));
  return Finished(builder);
}

// Both kinds share one payload shape; only the event type and the readable line differ.
void StoreScriptDetection(Agent& agent, uint64_t event_id, ScriptKind kind, const std::u16string& name) {
  const bool powershell = kind == ScriptKind::kPowerShell;
  Store(
      agent, event_id, kScriptScanEventSource, powershell ? kPowerShellDetectionEventType : kOfficeDetectionEventType,
      ScriptDetectionPayload(name),
      (powershell ? u"script scan blocked the PowerShell script " : u"script scan blocked a macro in ") + Quoted(name));
}

// process_stopped is always passed as 1 or 0, so this event's payload always carries the field.
void StoreFileDetection(Agent& agent, uint64_t event_id, const std::u16string& file_path, bool process_stopped) {
  Store(agent, event_id, kFileScanEventSource, kFileDetectionEventType,
        FileDetectionPayload(file_path, process_stopped ? 1 : 0),
        u"real-time scan blocked " + Quoted(file_path) + (process_stopped ? u" and stopped its process" : u""));
}

// Cleaned-file and restart events carry an empty payload.
void StoreFileCleaned(Agent& agent, uint64_t event_id) {
  Store(agent, event_id, kCleaningEventSource, kFileCleanedEventType, {}, u"real-time scan cleaned a file");
}

void StoreRestartNeeded(Agent& agent, uint64_t event_id) {
  Store(agent, event_id, kCleaningEventSource, kRestartNeededEventType, {},
        u"real-time scan needs a restart to clean a file");
}

void StoreUnwantedApplication(Agent& agent, uint64_t event_id, const std::u16string& name) {
  Store(agent, event_id, kCleaningEventSource, kUnwantedApplicationEventType, UnwantedApplicationPayload(name),
        u"real-time scan blocked the unwanted application " + Quoted(name));
}

}  // namespace agent
