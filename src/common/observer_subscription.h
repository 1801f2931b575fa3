#pragma once
// An observer registered on one interface of a component, the interface answered by the component's
// first operation and the observer kept in the interface's registry (components/observer_registry.h):
//
//   if (!alerts_.subscribe(*component_.get(), observer_.get(), code)) LogError(..., u"GetInterface ... nullptr");
//   ...
//   if (!alerts_.reset()) LogError(..., u"GetInterface ... nullptr");  // removed all the same
//
// The interface is asked for again for the removal, as the component's owner expects. A component
// that no longer answers it still has the observer: it is then removed through the interface it was
// registered on, so that no call can reach an observer the notifier destroys next.

#include <cstdint>

#include "host/qv_base.h"

namespace qv::framework {

template <class Interface, class Observer>
class observer_subscription {
 public:
  observer_subscription() = default;
  observer_subscription(const observer_subscription&) = delete;
  observer_subscription& operator=(const observer_subscription&) = delete;
  ~observer_subscription() { reset(); }

  // False when `component` answers no Interface (nothing is registered). Otherwise registers
  // `observer` with `code` the registry's answer; it is removed by reset whatever that answer was.
  // The component must outlive the subscription.
  bool subscribe(IQvBaseInterface& component, Observer* observer, uint32_t& code) {
    reset();
    auto* registry = static_cast<Interface*>(component.QueryInterface(Interface::iid));
    if (registry == nullptr) return false;
    component_ = &component;
    registry_ = registry;
    observer_ = observer;
    code = registry_->register_observer(observer_, 0);
    return true;
  }

  // Removes the observer; once it returns no call of the observer runs or will start (the registry's
  // contract). False when the component no longer answered the interface. Nothing when nothing is
  // registered (true).
  bool reset() {
    if (observer_ == nullptr) return true;
    auto* asked = static_cast<Interface*>(component_->QueryInterface(Interface::iid));
    (asked != nullptr ? asked : registry_)->unregister_observer(observer_, nullptr);
    component_ = nullptr;
    registry_ = nullptr;
    observer_ = nullptr;
    return asked != nullptr;
  }

  explicit operator bool() const { return observer_ != nullptr; }

 private:
  IQvBaseInterface* component_ = nullptr;
  Interface* registry_ = nullptr;
  Observer* observer_ = nullptr;
};

}  // namespace qv::framework
