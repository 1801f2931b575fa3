#pragma once
// "FyrStatisticsClient": detections of the behavioural detection component, one event per detection.

#include <cstdint>

#include "host/guid.h"

inline constexpr const char16_t* kFyrStatisticsClientName = u"FyrStatisticsClient";

// Called on the component's threads, several at once.
class IFyrStatisticsEvents {
 public:
  // `item_count` items were found; `item_name` names the item when there is one. `details` belongs to
  // the component and is not read by this module.
  virtual void OnNewFyrStatistics(uint64_t event_id, int32_t item_count, const void* details,
                                  const char16_t* item_name) = 0;
  // An exploit attempt against `exploit_name` was blocked.
  virtual void OnNewExploit(uint64_t event_id, const void* details, const char16_t* exploit_name) = 0;
  virtual void OnReservedEvent2() = 0;

 protected:
  ~IFyrStatisticsEvents() = default;
};

class IFyrStatisticsClient {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{C9D7254D-4315-A4F9-F54C-35255C322E76}");

  // The sink stays registered until unregistered; the caller keeps it alive until then. Once
  // UnregisterSink returns, no call of the sink runs on another thread or will start (a sink that
  // unregisters from its own call is not waited for).
  virtual uint32_t RegisterSink(IFyrStatisticsEvents* sink) = 0;
  virtual uint32_t UnregisterSink(IFyrStatisticsEvents* sink) = 0;

 protected:
  ~IFyrStatisticsClient() = default;
};
