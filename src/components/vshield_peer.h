#pragma once
// "vshieldcommpeer": the real-time scanner's communication peer, which reports disinfections.

#include <cstdint>

#include "host/guid.h"

inline constexpr const char16_t* kVShieldCommPeerName = u"vshieldcommpeer";

// Disinfection codes the peer reports.
inline constexpr uint32_t kVShieldDisinfectStarted = 0;          // a behavioural detection is disinfected
inline constexpr uint32_t kVShieldRealTimeDisinfectStarted = 1;  // a file found by the real-time scan
inline constexpr uint32_t kVShieldDisinfectEnded = 2;
inline constexpr uint32_t kVShieldDisinfectAborted = 3;

// Called on the peer's threads, several at once, with the context given at registration.
using VShieldDisinfectCallback = void (*)(uint32_t code, void* context);

class IVShieldCommPeer {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{EB7B685D-469A-AD1E-A048-BEABDDB27090}");

  virtual uint32_t Reserved0() = 0;
  // The pair (callback, context) identifies a registration. Once UnregisterDisinfectCallback returns,
  // no call of that registration runs on another thread or will start (one that unregisters from its
  // own call is not waited for).
  virtual uint32_t RegisterDisinfectCallback(VShieldDisinfectCallback callback, void* context) = 0;
  virtual uint32_t UnregisterDisinfectCallback(VShieldDisinfectCallback callback, void* context) = 0;

 protected:
  ~IVShieldCommPeer() = default;
};
