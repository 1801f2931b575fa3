#pragma once
// "productagentcommclient" of the product-agent data-provider library ("sorvick.dll"): what the
// suite's product agent knows of the suite's modules (whether one is installed, where its programs
// are) and of the user's product account. The library is loaded by path and the object made through
// its QvCreateObject; the object is initialised once before anything else is asked of it.

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

inline constexpr const char16_t* kProductAgentDataProviderLibrary = u"sorvick.dll";
inline constexpr const char16_t* kProductAgentCommClientName = u"productagentcommclient";

namespace product_agent {

// Module ids the suite's modules are known by.
inline constexpr const char16_t* kVpnModuleId = u"com.quenvale.vpn";

// A module's status: 0 installed; any other value is the product agent's reason that the module is
// not usable (not installed, being installed or removed), which only the agent interprets.
inline constexpr int32_t kModuleInstalled = 0;

// What the product agent knows of one module. Reference counted: whoever receives one holds one
// reference and gives it back with release; the last release destroys it. Callable from any thread.
class IModuleInfo : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{C38368BA-6B5B-48CC-B5BD-D35CDDAEB926}");

  // Slots 1 and 2.
  virtual void add_ref() = 0;
  virtual void release() = 0;
  // Slot 3: the module's status (kModuleInstalled or the agent's reason).
  virtual int32_t get_status() = 0;
  // Slot 4: the full path of the module's controller application (the program that runs the module's
  // user interface); null when the agent does not know it. Valid as long as the object.
  virtual const char16_t* get_controller_app_path() = 0;

 protected:
  ~IModuleInfo() = default;
};

// The client of the product agent. Callable from any thread once init has returned; it calls nothing
// of the caller's.
class IProductAgentCommClient : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{83947273-A533-BFE9-644C-AE1B3B24759E}");

  // Slot 1: connects to the product agent. 0, or the error number; after a failure nothing else may
  // be asked.
  virtual uint32_t init() = 0;
  // Slot 2: the information about module `module_id`: 0 with one reference in `*info`; 1168 with
  // null when the agent knows no such module; 5023 before a successful init.
  virtual uint32_t get_module_info(const char16_t* module_id, IModuleInfo** info) = 0;
  // Slot 3: the user's product-account login state; belongs to the account login reminder.
  virtual uint32_t reserved3() = 0;

 protected:
  ~IProductAgentCommClient() = default;
};

}  // namespace product_agent
