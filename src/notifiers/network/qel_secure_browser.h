#pragma once
// The suite's secure browser, "QEL.exe" in the folder of the agent's executable, started through the
// shell with arguments made by qel_command_line.h.

#include <string>

namespace qel {

inline constexpr const char16_t* kSecureBrowser = u"QEL.exe";

// Starts the secure browser with `arguments`; false when the agent's folder cannot be read, and then
// nothing is started. The outcome of the start itself is not awaited.
bool StartSecureBrowser(const std::u16string& arguments);

}  // namespace qel
