/*
 * Builds the script-scan popup from a constant description and shows it through the popup helpers.
 * The constructor registers the single popup type and creates the handle group. show then fills in
 * the detected name and gives each page a handler that opens the console on the event.
 */
#include "notifiers/threats/amsi_popups.h"

#include "common/logging.h"
#include "common/popup_handler_base.h"

namespace {

using popup::Text;

// Index of the only type held by types_, which is sized for one type.
constexpr popup::TypeIndex kType = 0;

// The detected object's name goes into string 1001 as its one printf-style argument.
constexpr popup::Popup kDetectionPopup{.type = kType,
                                       .pages = {{.type = kType,
                                                  .handler = AmsiPopups::kPopupCode,
                                                  .title = Text::String(1000),
                                                  .text = Text::FormattedString(1001),
                                                  .icon = popup::kIconCritical,
                                                  .link = Text::String(914),
                                                  .timeout = 5}},
                                       .route = popup::Route::kDirect};

}  // namespace

AmsiPopups::AmsiPopups(INotificationsInternal& internal) : internal_(internal) {
  popup::PopupController* controller = internal_.GetPopupController();
  types_.register_all(controller);
  // A failed group is only logged. The object is still built and show still passes on whatever
  // group_ holds.
  if (!group_.create(controller)) logging::LogError(u"AmsiPopups::AmsiPopups", u"Failed to create HandleGroup");
}

std::span<const popup::Popup> AmsiPopups::Popups() {
  // The table is static, so the returned span stays valid after the call.
  static constexpr popup::Popup kPopups[] = {kDetectionPopup};
  return kPopups;
}

void AmsiPopups::show(uint64_t event_id, std::u16string_view name) {
  static constexpr const char16_t* kFunction = u"AmsiPopups::show";
  const logging::tracer trace(kFunction);
  // {name} is the one formatting argument for string 1001. The factory makes a new handler for
  // each page, carrying the notifier code, the page's handler code and the event id.
  const popup::Shown shown = popup::BuildAndShow({internal_, types_.all(), group_.get(), kFunction}, kDetectionPopup,
                                                 {name}, [&](const popup::Page& page) -> popup::EventHandler* {
                                                   return new NotificationOpenerPopupHandler(&internal_, kNotifierCode,
                                                                                             *page.handler, event_id);
                                                 });
  // Only a refused popup is logged; other outcomes pass silently.
  if (shown.outcome == popup::Outcome::kRefused) logging::LogError(kFunction, u"popup::MakeUnique failed");
}
