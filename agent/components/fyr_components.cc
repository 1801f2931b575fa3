/*
 * Raise methods of the standalone fake clients. Each appends a component-event line, prefixed with
 * the client's name, to the timeline. It then calls every entry of the registry's Snapshot()
 * result, on the calling thread. Unlike the ComponentFakeOf fakes, these classes hold the timeline
 * themselves and write to it through Append.
 */
#include "agent/components/fyr_components.h"

#include "agent/text.h"
#include "agent/timeline.h"

namespace agent {
namespace {

// Local detection event with the same shape as FyrAdapterFake's nested Event; it carries only the
// kind.
class DetectionEvent final : public IFyrDetectionEvent {
 public:
  explicit DetectionEvent(uint32_t kind) : kind_(kind) {}
  uint32_t Kind() const override { return kind_; }

 private:
  uint32_t kind_;
};

}  // namespace

void FyrStatisticsClient::RaiseStatistics(uint64_t event_id, int32_t item_count, const std::u16string& item_name) {
  timeline_.Append(TimelineKind::kComponentEvent,
                   std::u16string(kFyrStatisticsClientName) + u": detection " + Decimal(static_cast<int64_t>(event_id)) +
                       u", " + Decimal(item_count) + u" item(s) " + Quoted(item_name));
  // The third argument is always null, and the name pointer is valid only while item_name lives,
  // that is, for this call.
  for (auto* sink : sinks_.Snapshot()) sink->OnNewFyrStatistics(event_id, item_count, nullptr, item_name.c_str());
}

void FyrStatisticsClient::RaiseExploit(uint64_t event_id, const std::u16string& exploit_name) {
  timeline_.Append(TimelineKind::kComponentEvent, std::u16string(kFyrStatisticsClientName) + u": exploit " +
                                                      Decimal(static_cast<int64_t>(event_id)) + u" " +
                                                      Quoted(exploit_name));
  // As in RaiseStatistics, the middle argument is null and the name is borrowed for the call.
  for (auto* sink : sinks_.Snapshot()) sink->OnNewExploit(event_id, nullptr, exploit_name.c_str());
}

void FyrAdapterClient::RaiseDetection(uint32_t kind, bool null_event) {
  timeline_.Append(TimelineKind::kComponentEvent,
                   std::u16string(kFyrAdapterClientName) +
                       (null_event ? std::u16string(u": empty detection event")
                                   : u": detection of kind " + Decimal(kind)));
  const DetectionEvent event(kind);
  // The event is a local, so sinks see a valid pointer only during the loop, or null when
  // null_event is set.
  for (auto* sink : sinks_.Snapshot()) sink->OnFyrDetection(null_event ? nullptr : &event);
}

void VShieldCommPeer::RaiseDisinfect(uint32_t code) {
  timeline_.Append(TimelineKind::kComponentEvent,
                   std::u16string(kVShieldCommPeerName) + u": disinfection code " + Decimal(code));
  // Each callback is called with the code and the context it was registered with, so one callback
  // registered with two contexts runs twice.
  for (const auto& [callback, context] : callbacks_.Snapshot()) callback(code, context);
}

}  // namespace agent
