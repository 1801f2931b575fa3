#pragma once
// The hub's localised strings: the string module of the user's language when one is installed, else
// this module's own string resources.

#include <cstdint>
#include <string>

#include "platform/resource_module.h"

namespace hub {

class StringTable {
 public:
  // Loads the string module of the user's language; false when none is installed.
  bool LoadLocalized();
  void Unload() { module_ = {}; }

  // String `id` as stored; empty when the source in use has none.
  std::u16string Load(uint32_t id) const;

 private:
  platform::ResourceModule module_;
};

}  // namespace hub
