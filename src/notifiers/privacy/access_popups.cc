/*
 * Picks one of three popup variants from an access's flags, and shows the chosen one with the
 * application's name and a handler.
 */
#include "notifiers/privacy/access_popups.h"

#include <string>

#include "common/application_identity.h"
#include "notifiers/privacy/access_popup_handler.h"

namespace PrivacyProtect {

const popup::Popup& ChooseByFlags(uint32_t flags, const popup::Popup& event, const popup::Popup& alternate,
                                  const popup::Popup& application) {
  if ((flags & kEventFlag) != 0) return event;
  // kEventFlag outranks kAlternateTextFlag: flags 24 give the event popup, 8 the alternate one, 0
  // the application one.
  return (flags & kAlternateTextFlag) != 0 ? alternate : application;
}

void ShowAccessPopup(const popup::Target& target, const popup::Popup& popup, const char16_t* display_name,
                     const char16_t* process_path, std::unique_ptr<popup::EventHandler> handler) {
  const std::u16string name = common::ApplicationName(display_name, process_path);
  // The factory passes ownership of the handler on through release; if it is never called, the
  // unique_ptr still deletes the handler on return.
  popup::BuildAndShow(target, popup, {name}, [&](const popup::Page&) { return handler.release(); });
}

}  // namespace PrivacyProtect
