/*
 * Starts the secure browser from the agent's process folder through the shell, reporting failure
 * only when that folder cannot be read.
 */
#include "notifiers/network/qel_secure_browser.h"

#include "common/console_launcher.h"
#include "platform/shell.h"

namespace qel {

bool StartSecureBrowser(const std::u16string& arguments) {
  uint32_t error = 0;
  const std::u16string folder = GetProcessDirectory(error);
  if (error != 0) return false;
  platform::ShellRunProgram(folder + kSecureBrowser, arguments);
  return true;
}

}  // namespace qel
