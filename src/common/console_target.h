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
  static ConsoleTarget Event(uint64_t event_id) { return ConsoleTarget(Kind::kEvent, event_id, 0, 0, {}); }
  // A task of a settings page (what OpenHalvornTask opens).
  static ConsoleTarget Task(int32_t page, uint32_t task, std::u16string_view parameter) {
    return ConsoleTarget(Kind::kTask, 0, page, task, std::u16string(parameter));
  }
  // The console with `arguments` after "source:popup" (what OpenHalvorn opens).
  static ConsoleTarget Arguments(std::u16string arguments) {
    return ConsoleTarget(Kind::kArguments, 0, 0, 0, std::move(arguments));
  }

  // 0 once the console runs, else the Windows error number (nothing was started then).
  uint32_t Open() const { return OpenHalvorn(arguments().c_str()); }
  // The console's arguments after "source:popup". Built when asked for: most popups are never clicked.
  std::u16string arguments() const {
    switch (kind_) {
      case Kind::kEvent: return console_launcher::NotificationArguments(event_id_);
      case Kind::kTask: return console_launcher::TaskArguments(page_, task_, text_);
      case Kind::kArguments: break;
    }
    return text_;
  }

 private:
  enum class Kind { kEvent, kTask, kArguments };
  ConsoleTarget(Kind kind, uint64_t event_id, int32_t page, uint32_t task, std::u16string text)
      : kind_(kind), event_id_(event_id), page_(page), task_(task), text_(std::move(text)) {}

  Kind kind_;
  uint64_t event_id_;
  int32_t page_;
  uint32_t task_;
  std::u16string text_;  // the task's parameter, or the arguments as written
};

}  // namespace common
