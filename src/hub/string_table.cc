/*
 * Reads strings from the user's language module once LoadLocalized has loaded one, and otherwise
 * from this module's own resources. An id with no string gives an empty string.
 */
#include "hub/string_table.h"

#include "common/localized_module.h"

namespace hub {

bool StringTable::LoadLocalized() {
  module_ = common::LoadLocalizedModule(nullptr, true, common::kLoadAsResources);
  return static_cast<bool>(module_);
}

std::u16string StringTable::Load(uint32_t id) const {
  const platform::ResourceModule& source = module_ ? module_ : platform::ResourceModule::Own();
  return source.String(id).value_or(std::u16string());
}

}  // namespace hub
