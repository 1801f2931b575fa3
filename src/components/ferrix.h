#pragma once
// "ferrixclient": the suite's protected-files feature. It blocks applications that try to change a
// protected file and tells its observers about each blocked attempt.

#include <cstdint>

#include "components/observer_registry.h"
#include "host/guid.h"
#include "host/qv_base.h"

inline constexpr const char16_t* kFerrixClientName = u"ferrixclient";

namespace ferrix {

// The component object; its first operation answers the interfaces below by id (null when it has
// none).
class iclient : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{B0762A9F-B22E-9307-DD4E-49BED46573B3}");

 protected:
  ~iclient() = default;
};

// Called on the component's threads, several at once; see qv::observer_registry for what holds once
// the observer is removed. Slots this module never reads keep the table's layout.
class iapplications_observer {
 public:
  virtual void reserved1() = 0;
  virtual void reserved2() = 0;
  virtual void reserved3() = 0;
  // Slot 4: the application at `application` was stopped from changing `accessed`; `first` is false
  // for every later attempt of the same application. The strings may be null and are borrowed for the
  // call.
  virtual void on_application_blocked(const char16_t* application, const char16_t* accessed, bool first) = 0;

 protected:
  ~iapplications_observer() = default;
};

class iapplications : public IQvBaseInterface, public qv::observer_registry<iapplications_observer> {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{543ADB81-2CDF-A991-644F-E0CB79A77DEF}");

 protected:
  ~iapplications() = default;
};

}  // namespace ferrix
