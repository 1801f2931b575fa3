#pragma once
// The service host every plug-in is initialised with, and its component manager.

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

class IEventQueue;

// Hands out the host's plug-ins by name. Each successful get is paired with one give-back by name.
// Callable from any thread; it calls nothing of the caller's.
class IComponentManager {
 public:
  // Slot 0: on 0 `*out` holds the named plug-in seen as `iid`.
  virtual uint32_t GetPlugin(const char16_t* name, const qv::Guid& iid, void** out) = 0;
  // Slot 1: gives back one reference obtained through GetPlugin.
  virtual uint32_t ReleasePlugin(const char16_t* name) = 0;

 protected:
  ~IComponentManager() = default;
};

// Callable from any thread; it calls nothing of the caller's.
class IServMain : public IQvBaseInterface {
 public:
  // Slot 1: never owned by the caller; null is an error.
  virtual IComponentManager* GetComponentManager() = 0;
  // Slot 2 belongs to other clients of the host.
  virtual void* Reserved2() = 0;
  // Slot 3: the host's event queue; never owned by the caller; null is an error.
  virtual IEventQueue* GetEventQueue() = 0;

 protected:
  ~IServMain() = default;
};
