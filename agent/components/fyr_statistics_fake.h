#pragma once
// "FyrStatisticsClient": the behavioural detection component's statistics, one event per detection.

#include <cstdint>
#include <string>

#include "agent/components/component_fake.h"
#include "components/fyr_statistics.h"

namespace agent {

class FyrStatisticsFake final : public ComponentFakeOf<IFyrStatisticsClient> {
 public:
  explicit FyrStatisticsFake(Timeline& timeline) : ComponentFakeOf(timeline, kFyrStatisticsClientName) {}

  uint32_t RegisterSink(IFyrStatisticsEvents* sink) override { return sinks_.Add(sink); }
  uint32_t UnregisterSink(IFyrStatisticsEvents* sink) override { return sinks_.Remove(sink); }

  // `item_count` items were found; the product reads `item_name` when there is one (a null name is
  // what a careless component may send).
  void RaiseStatistics(uint64_t event_id, int32_t item_count, const char16_t* item_name) {
    RecordEvent(u"detection " + Decimal(static_cast<int64_t>(event_id)) + u", " + Decimal(item_count) + u" item(s) " +
                Quoted(item_name));
    sinks_.ForEach(
        [&](IFyrStatisticsEvents* sink) { sink->OnNewFyrStatistics(event_id, item_count, nullptr, item_name); });
  }
  void RaiseStatistics(uint64_t event_id, int32_t item_count, const std::u16string& item_name) {
    RaiseStatistics(event_id, item_count, item_name.c_str());
  }
  // An exploit attempt against `exploit_name` was blocked.
  void RaiseExploit(uint64_t event_id, const char16_t* exploit_name) {
    RecordEvent(u"exploit " + Decimal(static_cast<int64_t>(event_id)) + u" " + Quoted(exploit_name));
    sinks_.ForEach([&](IFyrStatisticsEvents* sink) { sink->OnNewExploit(event_id, nullptr, exploit_name); });
  }
  void RaiseExploit(uint64_t event_id, const std::u16string& exploit_name) { RaiseExploit(event_id, exploit_name.c_str()); }

  size_t sink_count() const { return sinks_.size(); }

 private:
  SinkRegistry<IFyrStatisticsEvents*> sinks_{*this};
};

}  // namespace agent
