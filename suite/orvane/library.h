#pragma once
// The library's process-wide state: the default bus, the private buses by name, the msgbus objects,
// the messages and the delivery threads. Made on first use and destroyed when the library is
// unloaded; everything the entry points answer belongs to it.
//
// Locks: the library's lock guards the private buses and the objects only. It is never held while
// another lock is taken or while anything waits; no two of the library's locks are ever held at once,
// except the delivery pool's stop lock, taken before the pool's own.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bus.h"
#include "bus/msgbus.h"
#include "common/mutex.h"
#include "delivery_pool.h"
#include "message_arena.h"
#include "subscription.h"
#include "suite/orvane/orvane_diagnostics.h"

namespace orvane {

class Library;

// An imsgbus: QvGetInterface's, or one made by QvCreateObject. Every one sees the same buses.
class BusDirectory final : public msgbus::imsgbus {
 public:
  explicit BusDirectory(Library& library) : library_(library) {}

  void* QueryInterface(const qv::Guid& iid) override;
  IQvBaseInterface* create_bus(const char* name, msgbus::ibus_config* config) override;
  void destroy_bus(const char* name) override;
  IQvBaseInterface* get_bus(const char* name) override;

 private:
  Library& library_;
};

class Library {
 public:
  static Library& Instance();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library();

  msgbus::imsgbus& Interface() { return interface_; }
  // A new object, holding the delivery threads' users (delivery_pool.h) until destroyed; null when
  // memory is exhausted.
  BusDirectory* CreateObject() EXCLUDES(mutex_);
  // False for a pointer that is not a live object of this library.
  bool DestroyObject(void* object) EXCLUDES(mutex_);

  IQvBaseInterface* CreateBus(const char* name, msgbus::ibus_config* config) EXCLUDES(mutex_);
  // Closes the bus's subscriptions (waiting for their callbacks running on other threads, as
  // destroy_subscription does), then destroys the bus and its channels. The subscriptions' handles
  // stay valid until the library is unloaded, closed (channel() null, set_callback refused): a client
  // may still ask one for its channel to find it gone.
  void DestroyBus(const char* name) EXCLUDES(mutex_);
  IQvBaseInterface* GetBus(const char* name) EXCLUDES(mutex_);

  OrvaneCounts Counts();
  std::optional<std::string> LayoutJson(const char* name) EXCLUDES(mutex_);

 private:
  Library() = default;

  // Declared first, destroyed last: everything below holds messages or queues deliveries.
  DeliveryPool pool_;
  MessageArena arena_{pool_};
  Bus default_bus_{pool_, arena_, BusLayout{}};
  BusDirectory interface_{*this};
  common::Mutex mutex_;
  std::map<std::string, std::unique_ptr<Bus>, std::less<>> buses_ GUARDED_BY(mutex_);
  std::map<void*, std::unique_ptr<BusDirectory>> objects_ GUARDED_BY(mutex_);
  std::vector<std::shared_ptr<Subscription>> closed_subscriptions_ GUARDED_BY(mutex_);  // of destroyed buses
};

}  // namespace orvane
