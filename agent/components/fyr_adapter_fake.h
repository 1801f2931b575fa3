/*
 * Fake adapter component whose sinks, registered by the product, go into one SinkRegistry.
 * RaiseDetection records a line in the timeline and then calls every sink on the calling thread.
 * The five reserved methods all answer winerr::kNotSupported.
 */
#pragma once
// "FyrAdapterClient": the behavioural detection adapter, which reports disinfections starting (kind 0)
// and ending (kind 1).

#include <cstdint>

#include "agent/components/component_fake.h"
#include "components/fyr_adapter.h"
#include "host/errors.h"

namespace agent {

class FyrAdapterFake final : public ComponentFakeOf<IFyrAdapterClient> {
 public:
  explicit FyrAdapterFake(Timeline& timeline) : ComponentFakeOf(timeline, kFyrAdapterClientName) {}

  uint32_t Reserved0() override { return winerr::kNotSupported; }
  uint32_t Reserved1() override { return winerr::kNotSupported; }
  uint32_t Reserved2() override { return winerr::kNotSupported; }
  uint32_t Reserved3() override { return winerr::kNotSupported; }
  uint32_t Reserved4() override { return winerr::kNotSupported; }
  // Whatever code the registry's Add returns goes back to the product unchanged, and the same
  // holds for Remove below.
  uint32_t RegisterSink(IFyrEvents* sink) override { return sinks_.Add(sink); }
  uint32_t UnregisterSink(IFyrEvents* sink) override { return sinks_.Remove(sink); }

  // Delivers a detection event of `kind`; a null event when `null_event` is set.
  void RaiseDetection(uint32_t kind, bool null_event = false) {
    // With null_event set, the kind is left out of the timeline line.
    RecordEvent(null_event ? std::u16string(u"empty detection event") : u"detection of kind " + Decimal(kind));
    // The event lives on the stack for this call only, so a sink's pointer to it is valid only
    // until OnFyrDetection returns.
    const Event event(kind);
    sinks_.ForEach([&](IFyrEvents* sink) { sink->OnFyrDetection(null_event ? nullptr : &event); });
  }

  size_t sink_count() const { return sinks_.size(); }

 private:
  class Event final : public IFyrDetectionEvent {
   public:
    explicit Event(uint32_t kind) : kind_(kind) {}
    uint32_t Kind() const override { return kind_; }

   private:
    uint32_t kind_;
  };

  SinkRegistry<IFyrEvents*> sinks_{*this};
};

}  // namespace agent
