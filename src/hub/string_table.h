#pragma once
// The hub's localised strings: the string module of the user's language when one is installed, else
// this module's own string resources.

#include <cstdint>
#include <string>

#include "host/product_info.h"

namespace hub {

class StringTable {
 public:
  // Loads the string module of the user's language; false when none is installed.
  bool LoadLocalized(IProductInfoUI* product_info);
  void Unload();

  // String `id` as stored; empty when neither source has it.
  std::u16string Load(uint32_t id) const;
};

}  // namespace hub
