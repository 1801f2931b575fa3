#pragma once

#include <string>

#include "host/product_info.h"

namespace common {

// Expands the product placeholders ("<#...>") of a loaded text through product information. Texts
// shorter than 5 characters or without "<#", a missing product information, and an expansion that
// does not fit in 10 x length + 64 characters leave the text as loaded.
std::u16string ExpandProductPlaceholders(IProductInfoUI* product_info, std::u16string text);

}  // namespace common
