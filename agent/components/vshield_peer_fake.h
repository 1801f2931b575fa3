/*
 * Fakes the real-time scanner's peer. The product registers a callback together with a context
 * pointer; RaiseDisinfect records the code in the timeline and then calls each registered pair
 * with that code and its own context. Because a registration is the (callback, context) pair, one
 * callback registered with two contexts is called twice, and unregistering needs the exact pair.
 */
#pragma once
// "vshieldcommpeer": the real-time scanner's peer, which reports disinfection codes 0 to 3 through a
// registered callback and context.

#include <cstdint>
#include <utility>

#include "agent/components/component_fake.h"
#include "components/vshield_peer.h"
#include "host/errors.h"

namespace agent {

class VShieldPeerFake final : public ComponentFakeOf<IVShieldCommPeer> {
 public:
  explicit VShieldPeerFake(Timeline& timeline) : ComponentFakeOf(timeline, kVShieldCommPeerName) {}

  // An unused slot of the interface; it only answers not supported.
  uint32_t Reserved0() override { return winerr::kNotSupported; }
  uint32_t RegisterDisinfectCallback(VShieldDisinfectCallback callback, void* context) override {
    // A null callback is refused here with invalid parameter and never reaches the registry; any
    // other pair, repeated ones included, is left to the registry's Add.
    return callback != nullptr ? callbacks_.Add({callback, context}) : winerr::kInvalidParameter;
  }
  uint32_t UnregisterDisinfectCallback(VShieldDisinfectCallback callback, void* context) override {
    return callbacks_.Remove({callback, context});
  }

  void RaiseDisinfect(uint32_t code) {
    RecordEvent(u"disinfection code " + Decimal(code));
    // Each callback gets back the context it was registered with, so one function can serve
    // several registrations.
    callbacks_.ForEach([code](const Registration& registration) { registration.first(code, registration.second); });
  }

  size_t callback_count() const { return callbacks_.size(); }

 private:
  using Registration = std::pair<VShieldDisinfectCallback, void*>;
  SinkRegistry<Registration> callbacks_{*this, u"callback"};
};

}  // namespace agent
