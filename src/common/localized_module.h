#pragma once
// The module's texts and styles live outside it: a string module per user-interface language and a
// style module per writing direction, found next to this module or, failing that, in the product's
// folder.

#include <cstdint>
#include <string>

#include "platform/resource_module.h"

namespace common {

// Load flags the hub and the dialogs pass: as a data file and as an image resource.
inline constexpr uint32_t kLoadAsDataFile = 0x2;
inline constexpr uint32_t kLoadAsImageResource = 0x20;
inline constexpr uint32_t kLoadAsResources = kLoadAsDataFile | kLoadAsImageResource;

// The user's interface language ("en-us" unless the suite chose another).
std::u16string UserInterfaceLanguage();
// True when the suite's interface is right-to-left.
bool IsRightToLeft();

// The string module (`language_file`: lang/<language>/<base>.txtui) or the style module
// (ui/<ltr|rtl>/<base>.ui) of `module_name` (this module's when null), whose extension is dropped to
// make the base name. Looked for in this module's folder, then in the product's; empty when in neither.
platform::ResourceModule LoadLocalizedModule(const char16_t* module_name, bool language_file, uint32_t flags);

// The shared style sheets: the style module of "ambrel.dll", else "ambrel.dll" itself next to this
// module, else this module's own style module.
platform::ResourceModule LoadCommonCssModule();

}  // namespace common
