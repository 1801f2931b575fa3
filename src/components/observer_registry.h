#pragma once
// The observer registry several suite components put beside their interfaces: an interface that
// reports to observers derives from it as its second part, after the base interface.

#include <cstdint>

namespace qv {

template <class Observer>
class observer_registry {
 public:
  // Registers `observer`, which the caller keeps alive until it is removed; `reserved` is 0. Answers
  // 0, or the component's error number (nothing is registered then).
  virtual uint32_t register_observer(Observer* observer, uint32_t reserved) = 0;
  // Removes `observer`; `reserved` is null. Once it returns no call of that observer runs on another
  // thread or will start (an observer removing itself from its own call is not waited for).
  virtual uint32_t unregister_observer(Observer* observer, void* reserved) = 0;

 protected:
  ~observer_registry() = default;
};

}  // namespace qv
