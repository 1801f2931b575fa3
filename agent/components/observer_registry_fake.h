#pragma once
// An interface of a fake component that keeps observers in the registry its second part declares
// (components/observer_registry.h): the observers go to one SinkRegistry of the fake, and the
// interface query is the component's.

#include <cstdint>

#include "agent/components/component_fake.h"
#include "host/qv_base.h"

namespace agent {

template <class Interface, class Observer>
class ObserverRegistryFake final : public Interface {
 public:
  ObserverRegistryFake(IQvBaseInterface& component, SinkRegistry<Observer*>& observers)
      : component_(component), observers_(observers) {}

  void* QueryInterface(const qv::Guid& iid) override { return component_.QueryInterface(iid); }
  // 87 for a reserved argument that is not 0 or null, as a null or twice registered observer.
  uint32_t register_observer(Observer* observer, uint32_t reserved) override {
    return reserved != 0 ? 87 : observers_.Add(observer);
  }
  uint32_t unregister_observer(Observer* observer, void* reserved) override {
    return reserved != nullptr ? 87 : observers_.Remove(observer);
  }

 private:
  IQvBaseInterface& component_;
  SinkRegistry<Observer*>& observers_;
};

}  // namespace agent
