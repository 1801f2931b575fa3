/*
 * Builds the behavioural-detection popups and shows them from the statistics component's
 * callbacks. Init registers the types, creates the group, gets the statistics client and
 * subscribes this object as its sink. Failures go through UnInit and return bad arguments,
 * function failed, or the client's own code. Each callback picks one of three popups. Show then
 * creates an InfectedItemEventHandler per page that opens the console's events page on the event
 * id.
 */
#include "notifiers/threats/vyx_notifier.h"

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/text_utils.h"
#include "host/errors.h"
#include "host/serv_main.h"

namespace {

using popup::Text;
using enum CVyxNotifier::PopupType;

constexpr uint32_t kTimeout = 30;
constexpr Text kLinkCaption = Text::String(163);

// What every page carries: its handler, the link caption, the time-out and the icon.
constexpr popup::Page Page(popup::TypeIndex type, uint32_t popup_code, Text title, Text text,
                           popup::List<popup::TypePair, 2> pairs = {}) {
  // Every page is critical, shares link caption 163 and the 30 time-out, and has no pairs unless
  // some are given.
  return {.type = type,
          .handler = popup_code,
          .title = title,
          .text = text,
          .icon = popup::kIconCritical,
          .pairs = pairs,
          .link = kLinkCaption,
          .timeout = kTimeout};
}

// A popup with a compact page that names the item ("{0}") and a details page.
constexpr popup::Popup TwoPagePopup(popup::TypeIndex compact, popup::TypeIndex details, uint32_t popup_code,
                                    uint32_t title, uint32_t text, uint32_t details_text, popup::Route route) {
  // Only the compact page carries a value, so the item's name appears there and not on the details
  // page; both pages pair the same two types.
  return {.type = compact,
          .pages = {Page(compact, popup_code, Text::String(title), Text::StringWithValue(text), {{compact, details}}),
                    Page(details, popup_code, Text::String(title), Text::String(details_text), {{compact, details}})},
          .route = route};
}

// The item popup is postponed while busy, while the group and exploit popups below are forced.
constexpr popup::Popup kItemPopup = TwoPagePopup(kItemShort, kItemDetails, CVyxNotifier::kItemPopupCode, 155, 156, 157,
                                                 popup::Route::kPostponeWhileBusy);
// A single page with no pairs and no value, so a group popup names no item.
constexpr popup::Popup kGroupPopup{
    .type = kGroup,
    .pages = {Page(kGroup, CVyxNotifier::kGroupPopupCode, Text::String(158), Text::String(159))},
    .route = popup::Route::kForce};
constexpr popup::Popup kExploitPopup =
    TwoPagePopup(kExploitShort, kExploitDetails, CVyxNotifier::kExploitPopupCode, 160, 161, 162, popup::Route::kForce);

}  // namespace

// The event id, passed through ToDecimal, is the argument of the show-event task on page 15.
InfectedItemEventHandler::InfectedItemEventHandler(INotificationsInternal* internal, uint32_t popup_code,
                                                   uint64_t event_id)
    : ConsoleLinkHandler(internal, kNotifierCode, popup_code,
                         common::ConsoleTarget::Task(kEventsPage, kShowEventTask, common::ToDecimal(event_id)),
                         {u"InfectedItemEventHandler::OnLinkClicked", u"Failed to open halvorn err:"}) {}

std::span<const popup::Popup> CVyxNotifier::Popups() {
  static constexpr popup::Popup kPopups[] = {kItemPopup, kGroupPopup, kExploitPopup};
  return kPopups;
}

CVyxNotifier::~CVyxNotifier() { const logging::tracer trace(u"CVyxNotifier::~CVyxNotifier"); }

uint32_t CVyxNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"CVyxNotifier::Init";
  const logging::tracer trace(kFunction);
  // Unlike the failure path in VShieldNotifier, this one does not log; each caller logs before
  // calling it.
  const auto fail = [this](uint32_t code) {
    UnInit();
    return code;
  };

  // Set before the null check, so a null hub fails with internal_ still null.
  internal_ = internal;
  if (internal_ == nullptr) {
    logging::LogError(kFunction, u"The parent is NULL.");
    return fail(winerr::kBadArguments);
  }
  popup::PopupController* controller = internal_->GetPopupController();
  // Registered before serv_main is checked; UnInit unregisters them on any later failure.
  types_.register_all(controller);
  if (serv_main == nullptr) {
    logging::LogError(kFunction, u"The ServMain is NULL.");
    return fail(winerr::kBadArguments);
  }
  IComponentManager* components = serv_main->GetComponentManager();
  // This failure returns bad arguments without logging anything.
  if (components == nullptr) return fail(winerr::kBadArguments);
  if (!group_.create(controller)) {
    logging::LogError(kFunction, u"Failed to create HandleGroup");
    return fail(winerr::kFunctionFailed);
  }
  // A nonzero code from the client is returned unchanged.
  if (const uint32_t code = statistics_.get(components, kFyrStatisticsClientName)) {
    logging::LogError(kFunction, u"Failed to get IFyrStatisticsClient: ", code);
    return fail(code);
  }
  // The component answers nothing worth acting on.
  statistics_.subscribe(&IFyrStatisticsClient::RegisterSink, &IFyrStatisticsClient::UnregisterSink,
                        static_cast<IFyrStatisticsEvents*>(this));
  return winerr::kSuccess;
}

uint32_t CVyxNotifier::UnInit() {
  const logging::tracer trace(u"CVyxNotifier::UnInit");
  // Runs every reset unconditionally, whether or not Init got that far. The component goes first,
  // then the group before the types.
  statistics_.reset();
  group_.reset();
  types_.reset();
  internal_ = nullptr;
  return winerr::kSuccess;
}

void CVyxNotifier::OnNewFyrStatistics(uint64_t event_id, int32_t item_count, const void* /*details*/,
                                      const char16_t* item_name) {
  static constexpr const char16_t* kFunction = u"CVyxNotifier::OnNewFyrStatistics";
  common::Guarded(kFunction, [&] {
    const logging::tracer trace(kFunction);
    // A count of 1, 0 or below shows the named item popup. A count of 2 or more, for example 3,
    // shows the group popup, and item_name is not used.
    if (item_count <= 1) {
      ShowInfectedItemPopup(event_id, item_name);
    } else {
      ShowInfectedGroupPopup(event_id);
    }
  });
}

void CVyxNotifier::OnNewExploit(uint64_t event_id, const void* /*details*/, const char16_t* exploit_name) {
  common::Guarded(u"CVyxNotifier::OnNewExploit", [&] { ShowExploitPopup(event_id, exploit_name); });
}

void CVyxNotifier::ShowInfectedItemPopup(uint64_t event_id, const char16_t* item_name) {
  const logging::tracer trace(u"CVyxNotifier::ShowInfectedItemPopup");
  // A null name becomes an empty value rather than being dereferenced.
  Show(kItemPopup, event_id, item_name != nullptr ? item_name : u"");
}

void CVyxNotifier::ShowInfectedGroupPopup(uint64_t event_id) {
  const logging::tracer trace(u"CVyxNotifier::ShowInfectedGroupPopup");
  Show(kGroupPopup, event_id, u"");
}

void CVyxNotifier::ShowExploitPopup(uint64_t event_id, const char16_t* exploit_name) {
  const logging::tracer trace(u"CVyxNotifier::ShowExploitPopup");
  Show(kExploitPopup, event_id, exploit_name != nullptr ? exploit_name : u"");
}

void CVyxNotifier::Show(const popup::Popup& popup, uint64_t event_id, std::u16string_view name) {
  // Does nothing before Init or after UnInit.
  if (internal_ == nullptr) return;
  popup::BuildAndShow({*internal_, types_.all(), group_.get(), u"CVyxNotifier::BuildBasicPopupHandle"}, popup, {name},
                      [&](const popup::Page& page) -> popup::EventHandler* {
                        // The code comes from the page itself, so both exploit pages report
                        // kExploitPopupCode. Handlers are created with plain new, one for each
                        // page BuildAndShow asks for.
                        return new InfectedItemEventHandler(internal_, *page.handler, event_id);
                      });
}
