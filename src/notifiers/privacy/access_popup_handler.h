#pragma once
// Where the privacy popups take the user in the product console, and the handler of a popup whose
// one button opens it.

#include <cstdint>
#include <string>

#include "common/console_target.h"
#include "common/popup_handler_base.h"

namespace PrivacyProtect {

// Flag bits of an access event. With kEventFlag the popup speaks of the event and its button opens
// the console on the event; kAlternateTextFlag picks the other text of the popup.
inline constexpr uint32_t kEventFlag = 16;
inline constexpr uint32_t kAlternateTextFlag = 8;

// The privacy protection's console page of the application at `process_path`, task `task`.
common::ConsoleTarget ApplicationPage(uint32_t task, const std::u16string& process_path);
// The event when `flags` has kEventFlag, else the application's page.
common::ConsoleTarget AccessTarget(uint32_t flags, uint64_t event_id, uint32_t task,
                                   const std::u16string& process_path);

// Opens `target`; a failure is logged under `function` as "OpenHalvorn failed err:" and its number.
void OpenConsole(const common::ConsoleTarget& target, const char16_t* function);

// Button 1 opens the console at the target ("interacted"); any other button reports "closed".
class ConsoleButtonHandler : public PopupHandlerBase {
 public:
  ConsoleButtonHandler(INotificationsInternal* internal, uint32_t notifier_code, uint32_t popup_code,
                       common::ConsoleTarget target, const char16_t* function)
      : PopupHandlerBase(internal, notifier_code, popup_code), target_(std::move(target)), function_(function) {}

  int OnButtonClicked(uint32_t button) override;

 private:
  common::ConsoleTarget target_;
  const char16_t* function_;
};

}  // namespace PrivacyProtect
