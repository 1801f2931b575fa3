/*
 * Builds the ransomware recovery popups as compile-time tables and picks one for each
 * restored-pack alert. The constructor registers the single popup type and creates the handle
 * group on the hub's controller, so Show and ShowSecureEFS need a constructed object. PopupFor
 * maps an alert to a table entry. Show then makes the link handler, logs the texts and hands popup
 * and handler to BuildAndShow. ShowSecureEFS shows the key popup with no handler at all. Popups
 * lists every table entry, so each new popup constant must be added there as well.
 */
#include "notifiers/threats/ransomware_recover_popups.h"

#include <memory>
#include <new>
#include <string>

#include "common/logging.h"
#include "common/popup_handler_base.h"

namespace {

using popup::Text;

constexpr const char16_t* kShow = u"RansomwareRecoverPopups::Show";
constexpr const char16_t* kShowSecureEFS = u"RansomwareRecoverPopups::ShowSecureEFS";
constexpr uint32_t kTimeout = 30;
constexpr uint32_t kRestoredTitle = 350;  // the pack was restored, and the key-restored popup
constexpr uint32_t kOutcomeTitle = 351;   // any other outcome

// Every alert popup has one page with handler kPopupCode, link caption 357 and the shared
// time-out, and is forced; only title, text and icon vary between them.
constexpr popup::Popup Restored(uint32_t title, Text message, const char16_t* icon) {
  return {.type = 0,
          .pages = {{.type = 0,
                     .handler = RansomwareRecoverPopups::kPopupCode,
                     .title = Text::String(title),
                     .text = message,
                     .icon = icon,
                     .link = Text::String(357),
                     .timeout = kTimeout}},
          .route = popup::Route::kForce};
}

// Without a pack id the popup says only that files were restored.
constexpr popup::Popup kPackRestoredUnnamed = Restored(kRestoredTitle, Text::String(352), popup::kIconInformative);
constexpr popup::Popup kOutcomeUnnamed = Restored(kOutcomeTitle, Text::String(352), popup::kIconInformative);
// Nothing was kept to restore from.
constexpr popup::Popup kNothingKept = Restored(kOutcomeTitle, Text::String(356), popup::kIconWarn);
constexpr popup::Popup kPackRestored = Restored(kRestoredTitle, Text::String(353), popup::kIconInformative);
constexpr popup::Popup kPackPartlyRestored = Restored(kOutcomeTitle, Text::String(354), popup::kIconWarn);
constexpr popup::Popup kPackNotRestored = Restored(kOutcomeTitle, Text::String(355), popup::kIconWarn);
// A status the notifier has no text for: the title alone (value 0 is empty).
constexpr popup::Popup kOtherOutcome = Restored(kOutcomeTitle, Text::Value(0), popup::kIconInformative);

// Unlike the alert popups, this one has no handler and no link and is postponed while busy, which
// is why ShowSecureEFS passes a null handler factory.
constexpr popup::Popup kKeyRestored{.type = 0,
                                    .pages = {{.type = 0,
                                               .title = Text::String(kRestoredTitle),
                                               .text = Text::String(360),
                                               .icon = popup::kIconInformative,
                                               .timeout = kTimeout}},
                                    .route = popup::Route::kPostponeWhileBusy};

}  // namespace

RansomwareRecoverPopups::RansomwareRecoverPopups(INotificationsInternal& hub) : hub_(hub) {
  popup::PopupController* controller = hub_.GetPopupController();
  types_.register_all(controller);
  group_.create(controller);
}

std::span<const popup::Popup> RansomwareRecoverPopups::Popups() {
  // Must hold every popup that PopupFor can return plus kKeyRestored, or that popup's strings go
  // unchecked.
  static constexpr popup::Popup kPopups[] = {kPackRestoredUnnamed, kOutcomeUnnamed,  kNothingKept,  kPackRestored,
                                             kPackPartlyRestored,  kPackNotRestored, kOtherOutcome, kKeyRestored};
  return kPopups;
}

const popup::Popup* RansomwareRecoverPopups::PopupFor(const rwr::restored_alert& alert) {
  // The pack id is tested before the recover type. For example, an alert with an empty pack id and
  // status kPackNotRestored gets kOutcomeUnnamed, never kNothingKept.
  if (alert.packid == nullptr || *alert.packid == u'\0') {
    return alert.pack_status == rwr::kPackRestored ? &kPackRestoredUnnamed : &kOutcomeUnnamed;
  }
  // With a pack id and recover type none, only a not-restored status shows anything
  // (kNothingKept). Restored or partly restored returns null, and Show displays nothing.
  if (alert.recover_type == rwr::kRecoverTypeNone) {
    return alert.pack_status == rwr::kPackNotRestored ? &kNothingKept : nullptr;
  }
  switch (alert.pack_status) {
    case rwr::kPackRestored: return &kPackRestored;
    case rwr::kPackPartlyRestored: return &kPackPartlyRestored;
    case rwr::kPackNotRestored: return &kPackNotRestored;
    // Any status outside the three known ones, with a pack id and some recover type, gets the
    // title-only popup.
    default: return &kOtherOutcome;
  }
}

void RansomwareRecoverPopups::Show(const rwr::restored_alert& alert) const {
  const logging::tracer trace(kShow);
  const popup::Popup* popup = PopupFor(alert);
  if (popup == nullptr) return;
  // Made first, so that a handler that cannot be made shows nothing rather than a popup without it.
  std::unique_ptr<popup::EventHandler> handler(
      new (std::nothrow) NotificationOpenerPopupHandler(&hub_, kNotifierCode, kPopupCode, alert.eventid));
  // Allocation uses nothrow, so failure shows up here as null rather than as an exception.
  if (handler == nullptr) {
    logging::LogError(kShow, u"NOT ENOUGH MEMMORY");
    return;
  }
  // Each popup built here has exactly one page, so the first page is the whole popup.
  const popup::Page& page = *popup->pages.begin();
  // kOtherOutcome carries a value rather than a string id, so its message is logged as empty
  // instead of loading an id.
  const std::u16string message = page.text.kind() == Text::Kind::kString ? hub_.LoadString(page.text.id()) : u"";
  logging::logger_stream(logging::kLevelInfo, kShow) << u"title=[" << hub_.LoadString(page.title.id()) << u"] "
                                                     << u"msg=" << message << u"] " << u"icon=" << page.icon << u"]";
  // The factory releases the handler into BuildAndShow. If BuildAndShow never calls it, the
  // unique_ptr still owns the handler and frees it when Show returns.
  const popup::Shown shown =
      popup::BuildAndShow({hub_, types_.all(), group_.get(), kShow}, *popup, {u""},
                          [&](const popup::Page&) -> popup::EventHandler* { return handler.release(); });
  // Only a refusal is logged; any other outcome is left unreported.
  if (shown.outcome == popup::Outcome::kRefused) logging::LogError(kShow, u"popup::MakeUnique failed");
}

void RansomwareRecoverPopups::ShowSecureEFS() const {
  const logging::tracer trace(kShowSecureEFS);
  const popup::Shown shown =
      popup::BuildAndShow({hub_, types_.all(), group_.get(), kShowSecureEFS}, kKeyRestored, {}, nullptr);
  if (shown.outcome == popup::Outcome::kRefused) logging::LogError(kShowSecureEFS, u"popup::MakeUnique failed");
}
