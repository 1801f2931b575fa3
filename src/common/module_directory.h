#pragma once

#include <string>

namespace common {

// Answered instead of a directory when this module's path cannot be read; opening anything under it fails.
inline constexpr const char16_t* kBadModulePath = u"**?|badpath";

// This module's folder with its trailing separator; a path without a separator is answered whole.
std::u16string GetModuleDirectory();

}  // namespace common
