#pragma once
// "ignis.traffic.comm": the suite's traffic scanner. It hands out listeners; tests and scenarios
// deliver its messages (bus messages the agent builds) to the callbacks registered on them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "agent/components/component_fake.h"
#include "components/ignis_traffic.h"
#include "host/errors.h"

namespace agent {

class IgnisTrafficFake final : public ComponentFakeOf<ignis::icomm> {
 public:
  explicit IgnisTrafficFake(Timeline& timeline);
  ~IgnisTrafficFake() override;

  void* QueryInterface(const qv::Guid& iid) override {
    return iid == ignis::icomm::iid || iid == IQvBaseInterface::iid ? static_cast<ignis::icomm*>(this) : nullptr;
  }
  uint32_t reserved2() override { return winerr::kNotSupported; }
  uint32_t reserved3() override { return winerr::kNotSupported; }
  uint32_t reserved4() override { return winerr::kNotSupported; }
  uint32_t reserved5() override { return winerr::kNotSupported; }
  ignis::ilistener* create_listener() override EXCLUDES(mutex_);
  uint32_t remove_listener(ignis::ilistener* listener) override;

  // Hands `message` (borrowed for the call) to every listener's callback, on the calling thread;
  // `what` is how the timeline names it.
  void Deliver(msgbus::imessage* message, const std::u16string& what);

  // Refusals for the product's start: no listener made, or a callback the listener does not take
  // (answering `code`, 0 to take it again).
  void RefuseListener(bool refuse) EXCLUDES(mutex_);
  void RefuseCallback(uint32_t code) EXCLUDES(mutex_);

  size_t listener_count() const { return listeners_.size(); }

 private:
  class Listener;

  mutable common::Mutex mutex_;
  bool refuse_listener_ GUARDED_BY(mutex_) = false;
  uint32_t callback_refusal_ GUARDED_BY(mutex_) = 0;
  // Every listener made lives as long as the fake: a removed one the product still called would
  // otherwise be freed memory.
  std::vector<std::unique_ptr<Listener>> made_ GUARDED_BY(mutex_);
  SinkRegistry<Listener*> listeners_{*this, u"listener"};
};

}  // namespace agent
