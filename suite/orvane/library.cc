/*
 * Implements the library's directory of buses and objects. Each BusDirectory forwards its imsgbus
 * calls to the one Library, which keeps buses and objects in maps under its lock and registers
 * every created object as a delivery pool user. A bus is built outside the lock and inserted only
 * if its name is still free. A destroyed bus's closed subscriptions are kept so their handles stay
 * valid.
 */
#include "library.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "no_throw.h"

namespace orvane {

void* BusDirectory::QueryInterface(const qv::Guid& iid) {
  if (iid == msgbus::imsgbus::iid || iid == IQvBaseInterface::iid) return static_cast<msgbus::imsgbus*>(this);
  return nullptr;
}

IQvBaseInterface* BusDirectory::create_bus(const char* name, msgbus::ibus_config* config) {
  return library_.CreateBus(name, config);
}

void BusDirectory::destroy_bus(const char* name) { library_.DestroyBus(name); }

IQvBaseInterface* BusDirectory::get_bus(const char* name) { return library_.GetBus(name); }

Library& Library::Instance() {
  // Destroyed when the library is unloaded (or the process ends), after the pool's threads stopped.
  static Library library;
  return library;
}

Library::~Library() {
  // Nothing may run any more: a callback could still reach the buses destroyed below.
  pool_.Shutdown();
}

BusDirectory* Library::CreateObject() {
  // Any allocation failure returns null. Hold runs only after the object is in the map, so a
  // failed insert adds no user.
  return NoThrow<BusDirectory*>(nullptr, [&] {
    auto object = std::make_unique<BusDirectory>(*this);
    BusDirectory* made = object.get();
    {
      common::MutexLock lock(mutex_);
      objects_.emplace(made, std::move(object));
    }
    pool_.Hold();
    return made;
  });
}

bool Library::DestroyObject(void* object) {
  // The object leaves the map under the lock and is freed when `gone` leaves scope. Drop runs
  // after the lock is released, because it may stop and join the delivery threads.
  std::unique_ptr<BusDirectory> gone;
  {
    common::MutexLock lock(mutex_);
    const auto it = objects_.find(object);
    if (it == objects_.end()) return false;
    gone = std::move(it->second);
    objects_.erase(it);
  }
  pool_.Drop();
  return true;
}

IQvBaseInterface* Library::CreateBus(const char* name, msgbus::ibus_config* config) {
  // A null or empty name, or a null config, is refused without taking the lock.
  if (name == nullptr || *name == '\0' || config == nullptr) return nullptr;
  return NoThrow<IQvBaseInterface*>(nullptr, [&]() -> IQvBaseInterface* {
    {
      common::MutexLock lock(mutex_);
      // This early check only spares reading the config for a name already taken; the try_emplace
      // below decides.
      if (buses_.contains(std::string_view(name))) return nullptr;
    }
    // The config is read outside the lock; an unreadable layout refuses the bus.
    std::optional<BusLayout> layout = ReadLayout(*config);
    if (!layout) return nullptr;
    auto bus = std::make_unique<Bus>(pool_, arena_, std::move(*layout));
    // Root is taken before `bus` is moved into the map, which leaves `bus` empty.
    IQvBaseInterface* root = bus->Root();
    common::MutexLock lock(mutex_);
    // Another thread may have taken the name while the configuration was read.
    return buses_.try_emplace(name, std::move(bus)).second ? root : nullptr;
  });
}

void Library::DestroyBus(const char* name) {
  if (name == nullptr) return;
  // Removed from the map under the lock, so GetBus and CreateBus stop seeing it. It is closed
  // after the lock is released, because closing waits for callbacks.
  std::unique_ptr<Bus> gone;
  {
    common::MutexLock lock(mutex_);
    const auto it = buses_.find(std::string_view(name));
    if (it == buses_.end()) return;
    gone = std::move(it->second);
    buses_.erase(it);
  }
  NoThrow([&] {
    // The closed subscriptions are kept until the library goes, so their handles stay valid. The
    // bus itself is destroyed when `gone` leaves scope.
    std::vector<std::shared_ptr<Subscription>> closed = gone->CloseAllSubscriptions();
    common::MutexLock lock(mutex_);
    closed_subscriptions_.insert(closed_subscriptions_.end(), std::make_move_iterator(closed.begin()),
                                 std::make_move_iterator(closed.end()));
  });
}

IQvBaseInterface* Library::GetBus(const char* name) {
  // A null name means the default bus, which is a member and not in buses_.
  if (name == nullptr) return default_bus_.Root();
  common::MutexLock lock(mutex_);
  const auto it = buses_.find(std::string_view(name));
  return it != buses_.end() ? it->second->Root() : nullptr;
}

OrvaneCounts Library::Counts() {
  // Each counter is loaded on its own, so concurrent activity can make the set inconsistent.
  const MessageCounts& counts = arena_.counts();
  return OrvaneCounts{.live = counts.live.load(),
                      .acquired = counts.acquired.load(),
                      .over_released = counts.over_released.load(),
                      .used_after_release = counts.used_after_release.load(),
                      .delivery_threads = pool_.ThreadCount()};
}

std::optional<std::string> Library::LayoutJson(const char* name) {
  if (name == nullptr) return std::nullopt;
  // The JSON is built while holding the lock, so the bus cannot be destroyed while its layout is
  // read.
  common::MutexLock lock(mutex_);
  const auto it = buses_.find(std::string_view(name));
  if (it == buses_.end()) return std::nullopt;
  return orvane::LayoutJson(it->second->layout());
}

}  // namespace orvane
