#include "hub/string_table.h"

namespace hub {

bool StringTable::LoadLocalized(IProductInfoUI* /*product_info*/) { return false; }

void StringTable::Unload() {}

std::u16string StringTable::Load(uint32_t /*id*/) const { return {}; }

}  // namespace hub
