#pragma once
// The base of every fake of a suite component. A fake is registered with the component manager under
// its component id for the agent's whole life, answers the interfaces it lists, records its events in
// the timeline, and keeps the sinks the product registers in SinkRegistry members, which report
// themselves to the fake: the leak check lists every sink the product left registered, so a new fake
// cannot forget it.
//
// The contract every fake honours (the one the product relies on, see src/components/): events are
// delivered on the thread that raises them (a test's, a scenario's, several at once), and once an
// unregistration returns no delivery to that sink is running on another thread or will start.

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "agent/component_manager.h"
#include "agent/text.h"
#include "agent/timeline.h"
#include "common/mutex.h"

namespace agent {

class ComponentFake;

// What the fake's leak check sees of one registry.
class SinkRegistryBase {
 public:
  SinkRegistryBase(const SinkRegistryBase&) = delete;
  SinkRegistryBase& operator=(const SinkRegistryBase&) = delete;

  virtual size_t size() const = 0;
  const std::u16string& what() const { return what_; }

 protected:
  SinkRegistryBase(ComponentFake& owner, std::u16string what);
  ~SinkRegistryBase() = default;

 private:
  std::u16string what_;
};

class ComponentFake {
 public:
  ComponentFake(Timeline& timeline, std::u16string id) : timeline_(timeline), id_(std::move(id)) {}
  ComponentFake(const ComponentFake&) = delete;
  ComponentFake& operator=(const ComponentFake&) = delete;
  virtual ~ComponentFake() = default;

  const std::u16string& id() const { return id_; }
  // What the component manager hands out for the component id; the pointers live as long as the fake.
  virtual std::vector<PluginInterface> Interfaces() = 0;

  // Called once the agent has run what a step caused (Agent::RunUntilIdle, AdvanceTo): a fake that
  // waits for the product records here what it saw, so that the timeline's order does not depend on
  // when another thread ran.
  virtual void Settle() {}

  // One line per registry the product left sinks in, and whatever else the fake finds left behind.
  virtual std::vector<std::u16string> Leaks() const {
    std::vector<std::u16string> leaks;
    for (const SinkRegistryBase* registry : registries_) {
      if (const size_t left = registry->size()) {
        leaks.push_back(id_ + u": " + Decimal(static_cast<int64_t>(left)) + u" " + registry->what() +
                        u"(s) never unregistered");
      }
    }
    return leaks;
  }

 protected:
  // A component event as the timeline shows it: "<id>: <what>".
  void RecordEvent(const std::u16string& what) const {
    timeline_.Append(TimelineKind::kComponentEvent, id_ + u": " + what);
  }
  Timeline& timeline() const { return timeline_; }

 private:
  friend class SinkRegistryBase;

  Timeline& timeline_;
  const std::u16string id_;
  std::vector<const SinkRegistryBase*> registries_;  // members of the derived fake
};

// The fake of a component that answers one interface, as most do.
template <class Interface>
class ComponentFakeOf : public ComponentFake, public Interface {
 public:
  ComponentFakeOf(Timeline& timeline, std::u16string id) : ComponentFake(timeline, std::move(id)) {}

  std::vector<PluginInterface> Interfaces() override { return {{Interface::iid, static_cast<Interface*>(this)}}; }
};

inline SinkRegistryBase::SinkRegistryBase(ComponentFake& owner, std::u16string what) : what_(std::move(what)) {
  owner.registries_.push_back(this);
}

// The sinks of one kind a fake calls back: registered and unregistered by the product, delivered to
// by a test or a scenario on the raising thread.
template <class Sink>
class SinkRegistry final : public SinkRegistryBase {
 public:
  explicit SinkRegistry(ComponentFake& owner, std::u16string what = u"observer")
      : SinkRegistryBase(owner, std::move(what)) {}

  // 0, or 87 for a null or already registered sink.
  uint32_t Add(Sink sink) EXCLUDES(mutex_) {
    common::MutexLock lock(mutex_);
    if (sink == Sink{} || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return 87;
    sinks_.push_back(sink);
    return 0;
  }

  // 0, or 1168 when the sink is not registered. Returns once no delivery to the sink runs on another
  // thread; a sink unregistering itself from its own delivery does not wait for itself.
  uint32_t Remove(Sink sink) EXCLUDES(mutex_) {
    common::MutexLock lock(mutex_);
    const auto it = std::find(sinks_.begin(), sinks_.end(), sink);
    if (it == sinks_.end()) return 1168;
    sinks_.erase(it);
    while (DeliveringElsewhereLocked(sink)) delivered_.Wait(lock);
    return 0;
  }

  // Calls `deliver(sink)` for each sink registered, on the calling thread, without the registry's
  // lock held; a sink unregistered meanwhile is skipped.
  template <class Deliver>
  void ForEach(Deliver&& deliver) EXCLUDES(mutex_) {
    std::vector<Sink> sinks;
    {
      common::MutexLock lock(mutex_);
      sinks = sinks_;
    }
    for (const Sink& sink : sinks) {
      {
        common::MutexLock lock(mutex_);
        if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) continue;
        in_flight_.emplace_back(sink, std::this_thread::get_id());
      }
      deliver(sink);
      common::MutexLock lock(mutex_);
      in_flight_.erase(std::find(in_flight_.begin(), in_flight_.end(), std::pair(sink, std::this_thread::get_id())));
      delivered_.NotifyAll();
    }
  }

  size_t size() const override EXCLUDES(mutex_) {
    common::MutexLock lock(mutex_);
    return sinks_.size();
  }

 private:
  bool DeliveringElsewhereLocked(const Sink& sink) const REQUIRES(mutex_) {
    return std::any_of(in_flight_.begin(), in_flight_.end(), [&](const auto& delivery) {
      return delivery.first == sink && delivery.second != std::this_thread::get_id();
    });
  }

  mutable common::Mutex mutex_;
  common::CondVar delivered_;
  std::vector<Sink> sinks_ GUARDED_BY(mutex_);
  std::vector<std::pair<Sink, std::thread::id>> in_flight_ GUARDED_BY(mutex_);  // deliveries running now
};

}  // namespace agent
