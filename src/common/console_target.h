#pragma once
// Where a click takes the user in the product console: an event, a task of a settings page, or
// arguments as written. Handlers keep one and open it from the popup controller's threads.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/console_launcher.h"

namespace common {

class ConsoleTarget {
 public:
  // The console on one product event (what OpenHalvornNotification opens).
  static ConsoleTarget Event(uint64_t event_id) {
    return ConsoleTarget(console_launcher::NotificationArguments(event_id));
  }
  // A task of a settings page (what OpenHalvornTask opens).
  static ConsoleTarget Task(int32_t page, uint32_t task, std::u16string_view parameter) {
    return ConsoleTarget(console_launcher::TaskArguments(page, task, parameter));
  }
  // The console with `arguments` after "source:popup" (what OpenHalvorn opens).
  static ConsoleTarget Arguments(std::u16string arguments) { return ConsoleTarget(std::move(arguments)); }

  // 0 once the console runs, else the Windows error number (nothing was started then).
  uint32_t Open() const { return OpenHalvorn(arguments_.c_str()); }
  const std::u16string& arguments() const { return arguments_; }

 private:
  explicit ConsoleTarget(std::u16string arguments) : arguments_(std::move(arguments)) {}
  std::u16string arguments_;
};

}  // namespace common
