#include "platform/resource_module.h"

// Defined by the bundle that the build links into this module.
std::span<const uint8_t> OwnResourceBundle();

namespace platform {

const ResourceModule& ResourceModule::Own() {
  static const ResourceModule own = FromBundle(OwnResourceBundle());
  return own;
}

}  // namespace platform
