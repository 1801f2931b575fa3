#pragma once
// "FyrAdapterClient": the behavioural detection adapter, which reports disinfections starting and ending.

#include <cstdint>

#include "host/guid.h"

inline constexpr const char16_t* kFyrAdapterClientName = u"FyrAdapterClient";

// Kinds of detection events.
inline constexpr uint32_t kFyrDisinfectionStarted = 0;
inline constexpr uint32_t kFyrDisinfectionEnded = 1;

class IFyrDetectionEvent {
 public:
  virtual uint32_t Kind() const = 0;

 protected:
  ~IFyrDetectionEvent() = default;
};

// Called on the adapter's threads, several at once.
class IFyrEvents {
 public:
  virtual void OnReservedEvent0() = 0;
  virtual void OnReservedEvent1() = 0;
  // `event` is valid for the duration of the call only; may be null.
  virtual void OnFyrDetection(const IFyrDetectionEvent* event) = 0;
  virtual void OnReservedEvent3() = 0;

 protected:
  ~IFyrEvents() = default;
};

class IFyrAdapterClient {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{36E4D863-A8A0-8E7A-D64D-C4A6106E8754}");

  // Slots 0 to 4 belong to the adapter's other clients.
  virtual uint32_t Reserved0() = 0;
  virtual uint32_t Reserved1() = 0;
  virtual uint32_t Reserved2() = 0;
  virtual uint32_t Reserved3() = 0;
  virtual uint32_t Reserved4() = 0;
  // Slots 5 and 6: the sink stays registered until unregistered; the caller keeps it alive until then.
  // Once UnregisterSink returns, no call of the sink runs on another thread or will start (a sink that
  // unregisters from its own call is not waited for).
  virtual uint32_t RegisterSink(IFyrEvents* sink) = 0;
  virtual uint32_t UnregisterSink(IFyrEvents* sink) = 0;

 protected:
  ~IFyrAdapterClient() = default;
};
