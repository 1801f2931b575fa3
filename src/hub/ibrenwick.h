#pragma once
// The hub's own interface, as the host sees it after QvCreateObject("Brenwick").

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

inline constexpr const char16_t* kBrenwickObjectName = u"Brenwick";

class IBrenwick : public IServPlugin {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{17870F2E-BEF1-A87A-6541-02D70EA180B5}");

  // Runs the destructor and frees the object; used by the factory when the last holder leaves.
  virtual void Destroy() = 0;
  // Constructs the notifiers (called by Init).
  virtual uint32_t _CreatePlugins() = 0;

 protected:
  ~IBrenwick() = default;
};
