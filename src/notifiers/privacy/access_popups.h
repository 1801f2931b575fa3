#pragma once
// How the camera and microphone popups are chosen and shown.

#include <cstdint>
#include <memory>

#include "common/popup_building.h"

namespace PrivacyProtect {

// The popup whose text the access's flags choose: the event's (kEventFlag), else the alternate one
// (kAlternateTextFlag), else the one naming the application.
const popup::Popup& ChooseByFlags(uint32_t flags, const popup::Popup& event, const popup::Popup& alternate,
                                  const popup::Popup& application);

// Shows `popup` with the application's name as value 0 and `handler` on its page. The handler is made
// before the handle, so that one that cannot be made shows nothing.
void ShowAccessPopup(const popup::Target& target, const popup::Popup& popup, const char16_t* display_name,
                     const char16_t* process_path, std::unique_ptr<popup::EventHandler> handler);

}  // namespace PrivacyProtect
