#pragma once
// The root object interfaces shared by the host, this module and every plug-in library of the suite.

#include <cstdint>

#include "host/guid.h"

class IServMain;

// Root of every object interface. Objects are not reference counted through this interface: their
// lifetime belongs to whoever created them (a factory's holder count, a component manager's get/give
// back pair).
class IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{66551AB3-FCA3-BC90-5F42-C5F792E24B51}");

  // Answers this object seen as the interface `iid`, or null when it does not implement it.
  virtual void* QueryInterface(const qv::Guid& iid) = 0;

 protected:
  ~IQvBaseInterface() = default;
};

// A service plug-in: initialised with the host, started, stopped and uninitialised by its owner.
class IServPlugin : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{414E2323-04D0-9833-7641-887C5D8252E9}");

  virtual uint32_t Init(IServMain* serv_main) = 0;
  virtual uint32_t UnInit() = 0;
  virtual uint32_t Start() = 0;
  virtual uint32_t Stop() = 0;

 protected:
  ~IServPlugin() = default;
};

// The two functions every plug-in library of the suite exports.
extern "C" {
using QvCreateObjectFn = uint32_t (*)(const char16_t* name, const qv::Guid* iid, void** out);
using QvDestroyObjectFn = void (*)(const char16_t* name, void* object);
}
