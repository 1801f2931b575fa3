/*
 * Maps events from the events storage to five compile-time popups. Init registers the popup types
 * with the hub's controller, creates the handle group, gets the storage client and subscribes this
 * object. A failure at any step calls UnInit, which undoes whichever steps ran. OnEvent dispatches
 * by source and type GUID and reads the payload where the popup depends on it. Show builds one
 * handler per page before handing the popup to BuildAndShow. internal_ marks that Init got past
 * its first check, and Show does nothing while it is null.
 */
#include "notifiers/threats/vshield_notifier.h"

#include <array>
#include <memory>
#include <optional>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/popup_handler_base.h"
#include "host/errors.h"
#include "host/serv_main.h"
#include "notifiers/threats/scan_payloads.h"

namespace {

using popup::Text;
using enum VShieldNotifier::PopupType;

// What every page carries: its handler, the link caption, the time-out and the icon.
constexpr popup::Page Page(popup::TypeIndex type, uint32_t popup_code, uint32_t title, Text text,
                           popup::List<popup::TypePair, 2> pairs) {
  // Every page is critical, has link caption 180 and a 30 time-out; only type, handler code,
  // title, text and pairs differ.
  return {.type = type,
          .handler = popup_code,
          .title = Text::String(title),
          .text = text,
          .icon = popup::kIconCritical,
          .pairs = pairs,
          .link = Text::String(180),
          .timeout = 30};
}

// The pages several kinds share.
constexpr popup::Page kCleanedDetailsPage = Page(kCleanedDetails, 34, 181, Text::String(183),
                                                 {{kCleanedShort, kCleanedDetails}, {kRestartShort, kCleanedDetails}});
// This page is reused as the last page of both kStoppedPopup and kBlockedPopup, so their final
// details form is the same page, with handler code 36.
constexpr popup::Page kBlockedDetailsPage = Page(kBlockedDetails, 36, 193, Text::String(195),
                                                 {{kStoppedShort, kBlockedDetails}, {kBlockedShort, kBlockedDetails}});

constexpr popup::Popup kCleanedPopup{
    .type = kCleanedShort,
    .pages = {Page(kCleanedShort, 34, 181, Text::String(182),
                   {{kCleanedShort, kCleanedDetails}, {kRestartShort, kCleanedDetails}}),
              kCleanedDetailsPage},
    .route = popup::Route::kDiscardWhileBusy};

// Three pages: its own short and details forms with code 61, then the shared cleaned details page
// with code 34. A handler built per page therefore reports 61, 61, 34.
constexpr popup::Popup kRestartPopup{
    .type = kRestartShort,
    .pages = {Page(kRestartShort, 61, 184, Text::String(185),
                   {{kRestartShort, kRestartDetails}, {kCleanedShort, kCleanedDetails}}),
              Page(kRestartDetails, 61, 184, Text::String(186),
                   {{kRestartShort, kRestartDetails}, {kCleanedShort, kCleanedDetails}}),
              kCleanedDetailsPage},
    .route = popup::Route::kDiscardWhileBusy};

// Only the short form names the application.
constexpr popup::Popup kUnwantedPopup{
    .type = kUnwantedShort,
    .pages = {Page(kUnwantedShort, 39, 187, Text::StringWithValue(188), {{kUnwantedShort, kUnwantedDetails}}),
              Page(kUnwantedDetails, 39, 187, Text::String(189), {{kUnwantedShort, kUnwantedDetails}})},
    .route = popup::Route::kPostponeWhileBusy};

// The first two pages report code 85; the shared blocked details page reports 36.
constexpr popup::Popup kStoppedPopup{
    .type = kStoppedShort,
    .pages = {Page(kStoppedShort, 85, 190, Text::String(191),
                   {{kStoppedShort, kStoppedDetails}, {kBlockedShort, kBlockedDetails}}),
              Page(kStoppedDetails, 85, 190, Text::String(192),
                   {{kStoppedShort, kStoppedDetails}, {kBlockedShort, kBlockedDetails}}),
              kBlockedDetailsPage},
    .route = popup::Route::kDiscardWhileBusy};

constexpr popup::Popup kBlockedPopup{
    .type = kBlockedShort,
    .pages = {Page(kBlockedShort, 36, 193, Text::String(194),
                   {{kStoppedShort, kBlockedDetails}, {kBlockedShort, kBlockedDetails}}),
              kBlockedDetailsPage},
    .route = popup::Route::kDiscardWhileBusy};

}  // namespace

// Lists every popup the notifier can show, so each new popup constant must be added here as well.
std::span<const popup::Popup> VShieldNotifier::Popups() {
  static constexpr popup::Popup kPopups[] = {kCleanedPopup, kRestartPopup, kUnwantedPopup, kStoppedPopup,
                                             kBlockedPopup};
  return kPopups;
}

VShieldNotifier::~VShieldNotifier() { const logging::tracer trace(u"VShieldNotifier::~VShieldNotifier"); }

uint32_t VShieldNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"VShieldNotifier::Init";
  const logging::tracer trace(kFunction);
  // Logs, undoes what Init has done so far through UnInit, and returns the code, which defaults to
  // a general failure.
  const auto fail = [this](const char16_t* message, uint32_t code = winerr::kGenFailure) {
    logging::LogError(kFunction, message);
    UnInit();
    return code;
  };

  // internal_ is still null here, so UnInit skips the group and type teardown.
  if (internal == nullptr) return fail(u"INotificationsInteral is null!");
  internal_ = internal;
  popup::PopupController* controller = internal_->GetPopupController();
  // The types are registered before serv_main is checked. From here on, internal_ is set, so a
  // later failure's UnInit unregisters them.
  types_.register_all(controller);
  if (serv_main == nullptr) return fail(u"IServMain is null!");
  if (!group_.create(controller)) return fail(u"Failed to create Handle Group");
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) return fail(u"Component manager is null!");
  // A nonzero code from the storage client is returned as it is, not replaced by a general
  // failure.
  if (const uint32_t code = storage_.get(components, kEventsStorageClientName)) {
    logging::LogError(kFunction, u"Failed to get EventsStorageClient: ", code);
    UnInit();
    return code;
  }
  // The storage's answer changes nothing: the notifier runs either way.
  auto* observer = static_cast<events::EventsObserver*>(this);
  storage_.subscribe_with([&](IEventsStorageClient& storage) { return storage.AddObserver(observer, 0); },
                          [observer](IEventsStorageClient& storage) { storage.RemoveObserver(observer, nullptr); });
  return winerr::kSuccess;
}

uint32_t VShieldNotifier::UnInit() {
  const logging::tracer trace(u"VShieldNotifier::UnInit");
  // The storage goes first so that no event arrives while the group and types are torn down; the
  // group is reset before the types.
  storage_.reset();
  // Skipped when Init failed on a null hub: no group or types were set up then.
  if (internal_ != nullptr) {
    group_.reset();
    types_.reset();
    internal_ = nullptr;
  }
  return winerr::kSuccess;
}

void VShieldNotifier::OnEvent(const events::Event& event) {
  common::Guarded(u"VShieldNotifier::OnEvent", [&] {
    const qv::Guid source = event.source();
    const qv::Guid type = event.type();
    // Events from any other source, or of any other type, are ignored.
    if (source == kFileScanSource) {
      if (type == kFileDetectionType) OnFileDetection(event);
    } else if (source == kCleaningSource) {
      if (type == kFileCleanedType) {
        Show(kCleanedPopup, event.id());
      } else if (type == kRestartNeededType) {
        Show(kRestartPopup, event.id());
      } else if (type == kUnwantedApplicationType) {
        OnUnwantedApplication(event);
      }
    }
  });
}

// The popups show nothing of a detection's payload but whether the process was stopped: a payload
// that cannot be read still tells the user the file was blocked.
void VShieldNotifier::OnFileDetection(const events::Event& event) {
  static constexpr const char16_t* kFunction = u"VShieldNotifier::OnFileDetection";
  const logging::tracer trace(kFunction);
  const std::span<const uint8_t> payload = events::PayloadOf(event);
  const std::optional<threats::FileDetection> detection = threats::ReadFileDetection(payload);
  // An empty payload is not logged as a verify failure. Either way detection is empty and the
  // blocked popup is shown.
  if (!detection && !payload.empty()) logging::LogError(kFunction, u"flatbuffers::Verifier failed");
  // For example, process_stopped 2 shows kStoppedPopup, while 0 or an unreadable payload shows
  // kBlockedPopup.
  Show(detection && detection->process_stopped != 0 ? kStoppedPopup : kBlockedPopup, event.id());
}

void VShieldNotifier::OnUnwantedApplication(const events::Event& event) {
  static constexpr const char16_t* kFunction = u"VShieldNotifier::OnUnwantedApplication";
  const logging::tracer trace(kFunction);
  const std::span<const uint8_t> payload = events::PayloadOf(event);
  const std::optional<threats::UnwantedApplication> application = threats::ReadUnwantedApplication(payload);
  if (!application && !payload.empty()) logging::LogError(kFunction, u"flatbuffers::Verifier failed");
  // An unreadable payload still shows the popup, with an empty value in the short page. The view
  // points into application, which outlives Show.
  Show(kUnwantedPopup, event.id(), application ? std::u16string_view(application->name) : std::u16string_view());
}

void VShieldNotifier::Show(const popup::Popup& popup, uint64_t event_id, std::u16string_view name) {
  static constexpr const char16_t* kFunction = u"VShieldNotifier::Show";
  // Guards calls before Init or after UnInit.
  if (internal_ == nullptr) return;
  // Every page's handler is made before the handle: when one cannot be made, nothing is shown.
  std::array<std::unique_ptr<popup::EventHandler>, popup::kMaxPages> handlers;
  // Index i holds the handler for page i. For kRestartPopup the three handlers carry codes 61, 61
  // and 34.
  for (size_t page = 0; page < popup.pages.size(); ++page) {
    handlers[page] = std::make_unique<NotificationOpenerPopupHandler>(internal_, kNotifierCode,
                                                                      *popup.pages.begin()[page].handler, event_id);
  }
  // The outcome of BuildAndShow is not inspected here.
  popup::BuildAndShow({*internal_, types_.all(), group_.get(), kFunction}, popup, {name},
                      [&](const popup::Page& page) -> popup::EventHandler* {
                        // The page's index is found from its address within popup.pages, which
                        // holds only if BuildAndShow passes pages from that same list. Handlers
                        // never released are freed when Show returns.
                        return handlers[static_cast<size_t>(&page - popup.pages.begin())].release();
                      });
}
