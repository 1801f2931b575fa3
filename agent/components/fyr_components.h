#pragma once
// Fakes of the behavioural detection component's clients and of the real-time scanner's peer. Events
// are raised by a test or a scenario and delivered on the raising thread, as the component's own
// threads would deliver them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "agent/components/sink_registry.h"
#include "components/fyr_adapter.h"
#include "components/fyr_statistics.h"
#include "components/vshield_peer.h"

namespace agent {

class Timeline;

// "FyrStatisticsClient": one event per detection.
class FyrStatisticsClient final : public IFyrStatisticsClient {
 public:
  explicit FyrStatisticsClient(Timeline& timeline) : timeline_(timeline) {}

  uint32_t RegisterSink(IFyrStatisticsEvents* sink) override { return sinks_.Add(sink); }
  uint32_t UnregisterSink(IFyrStatisticsEvents* sink) override { return sinks_.Remove(sink); }

  void RaiseStatistics(uint64_t event_id, int32_t item_count, const std::u16string& item_name);
  void RaiseExploit(uint64_t event_id, const std::u16string& exploit_name);

  size_t sink_count() const { return sinks_.size(); }
  std::vector<std::u16string> Leaks() const { return sinks_.Leaks(); }

 private:
  Timeline& timeline_;
  SinkRegistry<IFyrStatisticsEvents*> sinks_{kFyrStatisticsClientName};
};

// "FyrAdapterClient": disinfections starting (kind 0) and ending (kind 1).
class FyrAdapterClient final : public IFyrAdapterClient {
 public:
  explicit FyrAdapterClient(Timeline& timeline) : timeline_(timeline) {}

  uint32_t Reserved0() override { return 50; }
  uint32_t Reserved1() override { return 50; }
  uint32_t Reserved2() override { return 50; }
  uint32_t Reserved3() override { return 50; }
  uint32_t Reserved4() override { return 50; }
  uint32_t RegisterSink(IFyrEvents* sink) override { return sinks_.Add(sink); }
  uint32_t UnregisterSink(IFyrEvents* sink) override { return sinks_.Remove(sink); }

  // Delivers a detection event of `kind`; a null event when `null_event` is set.
  void RaiseDetection(uint32_t kind, bool null_event = false);

  size_t sink_count() const { return sinks_.size(); }
  std::vector<std::u16string> Leaks() const { return sinks_.Leaks(); }

 private:
  Timeline& timeline_;
  SinkRegistry<IFyrEvents*> sinks_{kFyrAdapterClientName};
};

// "vshieldcommpeer": disinfection codes 0 to 3 through a registered callback and context.
class VShieldCommPeer final : public IVShieldCommPeer {
 public:
  explicit VShieldCommPeer(Timeline& timeline) : timeline_(timeline) {}

  uint32_t Reserved0() override { return 50; }
  uint32_t RegisterDisinfectCallback(VShieldDisinfectCallback callback, void* context) override {
    return callback != nullptr ? callbacks_.Add({callback, context}) : 87;
  }
  uint32_t UnregisterDisinfectCallback(VShieldDisinfectCallback callback, void* context) override {
    return callbacks_.Remove({callback, context});
  }

  void RaiseDisinfect(uint32_t code);

  size_t callback_count() const { return callbacks_.size(); }
  std::vector<std::u16string> Leaks() const { return callbacks_.Leaks(); }

 private:
  using Registration = std::pair<VShieldDisinfectCallback, void*>;
  Timeline& timeline_;
  SinkRegistry<Registration> callbacks_{kVShieldCommPeerName};
};

}  // namespace agent
