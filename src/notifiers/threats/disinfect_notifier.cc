/*
 * Counts disinfections in progress and keeps one popup on screen while any is running. Starts and
 * ends arrive from the behavioural adapter's sink and the real-time peer's callback. Starts show
 * or replace the current popup. Ends, a close timer and mouse-leave decide when to withdraw it. A
 * single DisinfectPopupHandler is shared by every popup. It forwards show, mouse and close
 * callbacks back here until it is orphaned, and deletes itself once it is orphaned and no popup
 * carries it. Popups taken from the notifier are always closed after the locks are released.
 */
#include "notifiers/threats/disinfect_notifier.h"

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/work_items.h"
#include "host/errors.h"
#include "host/serv_main.h"
#include "platform/clock.h"

namespace {

using popup::Text;

// The same name labels the timer when it starts and the trace logged when it runs.
constexpr const char16_t* kTimerName = u"DisinfectNotifier::TimerProc";

using enum DisinfectNotifier::PopupType;

// Every page carries the one handler and the critical icon.
constexpr popup::Page Page(popup::TypeIndex type, uint32_t title, uint32_t text,
                           popup::List<popup::TypePair, 2> pairs) {
  // Every page uses the same handler code, so the shared handler serves every page of both
  // layouts.
  return {.type = type,
          .handler = DisinfectPopupHandler::kPopupCode,
          .title = Text::String(title),
          .text = Text::String(text),
          .icon = popup::kIconCritical,
          .pairs = pairs};
}

// The details page both layouts share.
constexpr popup::Page kFyrDetailsPage =
    Page(kFyrDetails, 170, 172, {{kFyrStart, kFyrDetails}, {kRealTimeStart, kFyrDetails}});

// A disinfection started by the behavioural detection.
constexpr popup::Popup kFyrPopup{
    .type = kFyrStart,
    .pages = {Page(kFyrStart, 170, 171, {{kFyrStart, kFyrDetails}, {kRealTimeStart, kFyrDetails}}), kFyrDetailsPage},
    .route = popup::Route::kDiscardWhileBusy};

// A file the real-time scan found being cleaned.
constexpr popup::Popup kRealTimePopup{
    .type = kRealTimeStart,
    .pages = {Page(kRealTimeStart, 173, 174, {{kFyrStart, kFyrDetails}, {kRealTimeStart, kRealTimeDetails}}),
              kFyrDetailsPage,
              Page(kRealTimeDetails, 173, 175, {{kFyrStart, kFyrDetails}, {kRealTimeStart, kRealTimeDetails}})},
    .route = popup::Route::kDiscardWhileBusy};

}  // namespace

// Each call matches one later Release from the controller.
void DisinfectPopupHandler::Attach() {
  common::MutexLock count(count_lock_);
  ++attached_;
}

// The exclusive lock waits until every shared holder in Notify or OnShow has left, so no observer
// call runs or starts once observer_ is null.
void DisinfectPopupHandler::Orphan() {
  {
    common::WriterLock observer(observer_lock_);
    observer_ = nullptr;
  }
  // Whether to delete is decided under the lock but acted on after it. Deleting inside the scope
  // would destroy the mutex still being held.
  bool unused = false;
  {
    common::MutexLock count(count_lock_);
    orphaned_ = true;
    unused = UnusedLocked();
  }
  // Nothing of the object may be touched after this.
  if (unused) delete this;
}

void DisinfectPopupHandler::Release() {
  bool unused = false;
  {
    common::MutexLock count(count_lock_);
    // A Release with no matching Attach leaves the count at 0 instead of wrapping it to
    // 4294967295.
    if (attached_ != 0) --attached_;
    unused = UnusedLocked();
  }
  if (unused) delete this;
}

// The shared lock lets several callbacks run at once while still holding off Orphan. Guarded is
// given the same fallback the orphaned case returns.
int DisinfectPopupHandler::Notify(int (DisinfectPopupObserver::*call)(), int fallback) {
  return common::Guarded(u"DisinfectPopupHandler", fallback, [&] {
    common::ReaderLock observer(observer_lock_);
    return observer_ != nullptr ? (observer_->*call)() : fallback;
  });
}

// OnShow returns nothing, so it repeats Notify's pattern instead of going through it.
void DisinfectPopupHandler::OnShow() {
  common::Guarded(u"DisinfectPopupHandler::OnShow", [&] {
    common::ReaderLock observer(observer_lock_);
    if (observer_ != nullptr) observer_->OnShow();
  });
}

int DisinfectPopupHandler::OnMouseEnter() { return Notify(&DisinfectPopupObserver::OnMouseEnter, 1); }

int DisinfectPopupHandler::OnMouseLeave() { return Notify(&DisinfectPopupObserver::OnMouseLeave, 1); }

// The observer is told first, which clears its mouse flag. The closed result is then reported even
// when the handler is orphaned, and 0 is returned either way.
int DisinfectPopupHandler::OnCloseClicked() {
  Notify(&DisinfectPopupObserver::OnCloseClicked, 0);
  Report(kPopupResultClosed);
  return 0;
}

// Order matters to callers only through the span: the behavioural popup first, then the real-time
// one.
std::span<const popup::Popup> DisinfectNotifier::Popups() {
  static constexpr popup::Popup kPopups[] = {kFyrPopup, kRealTimePopup};
  return kPopups;
}

DisinfectNotifier::~DisinfectNotifier() {
  // The handler is orphaned here only when UnInit has not already done so; the pointer is cleared
  // before Orphan can delete the handler.
  if (handler_ != nullptr) std::exchange(handler_, nullptr)->Orphan();
}

uint32_t DisinfectNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"DisinfectNotifier::Init";
  const logging::tracer trace(kFunction);
  const auto fail = [this](const char16_t* message, uint32_t code) {
    if (message != nullptr) logging::LogError(kFunction, message);
    UnInit();
    return code;
  };

  // internal_ is stored before it is checked, so every fail path can run UnInit. When internal_ is
  // null, UnInit returns at once.
  internal_ = internal;
  if (internal_ == nullptr) return fail(u"pointer to notifications is null", winerr::kBadArguments);
  // Types are registered before the remaining checks, so a later failure's UnInit resets them.
  types_.register_all(internal_->GetPopupController());
  if (serv_main == nullptr) return fail(u"ServMain is null", winerr::kBadArguments);
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) return fail(u"failed to get component manager", winerr::kGenFailure);
  event_queue_ = serv_main->GetEventQueue();
  if (event_queue_ == nullptr) return fail(nullptr, winerr::kGenFailure);
  // A non-zero code from the lookup is the failure and goes back to the caller unchanged.
  if (const uint32_t code = fyr_adapter_.get(components, kFyrAdapterClientName)) {
    return fail(u"Failed to get fyr com client plugin", code);
  }
  if (const uint32_t code = vshield_peer_.get(components, kVShieldCommPeerName)) {
    return fail(u"Failed to get VShield com client plugin", code);
  }
  // A handler left by an earlier Init is orphaned before its replacement is made.
  if (handler_ != nullptr) std::exchange(handler_, nullptr)->Orphan();
  // The handler must exist before the subscriptions: ShowPopup returns false while handler_ is
  // null.
  handler_ = new DisinfectPopupHandler(internal_, this);
  fyr_adapter_.subscribe(&IFyrAdapterClient::RegisterSink, &IFyrAdapterClient::UnregisterSink,
                         static_cast<IFyrEvents*>(this));
  // The callback is static; the notifier comes back to it as the context pointer.
  vshield_peer_.subscribe(&IVShieldCommPeer::RegisterDisinfectCallback, &IVShieldCommPeer::UnregisterDisinfectCallback,
                          &DisinfectNotifier::OnVShieldDisinfectEvent, static_cast<void*>(this));
  return winerr::kSuccess;
}

uint32_t DisinfectNotifier::UnInit() {
  const logging::tracer trace(u"DisinfectNotifier::UnInit");
  // This covers both a notifier never initialised and Init's null-internal failure.
  if (internal_ == nullptr) return winerr::kSuccess;
  // No component event runs once these return.
  vshield_peer_.unsubscribe();
  fyr_adapter_.unsubscribe();
  // The plugins are given back only after both subscriptions are gone.
  vshield_peer_.reset();
  fyr_adapter_.reset();
  // Letting go of the handler first means no popup callback can start a close timer after it is
  // cancelled; Orphan waits for the observer calls in flight.
  if (handler_ != nullptr) std::exchange(handler_, nullptr)->Orphan();
  {
    common::MutexLock timer(timer_lock_);
    close_timer_.reset();  // waits for a run in progress, which takes only the items lock
  }
  // The timer is gone by now, so only this call can take the current popup. internal_ is still
  // set, which ClosePopup needs.
  CloseCurrentPopup();
  event_queue_ = nullptr;
  // Clearing the types and internal_ comes last because CloseCurrentPopup still uses both.
  types_.reset();
  internal_ = nullptr;
  return winerr::kSuccess;
}

void DisinfectNotifier::OnFyrDetection(const IFyrDetectionEvent* event) {
  common::Guarded(u"DisinfectNotifier::OnFyrDetection", [&] {
    // A null event and kinds other than start or end are ignored. Behavioural starts always use
    // the kFyrStart layout.
    if (event == nullptr) return;
    switch (event->Kind()) {
      case kFyrDisinfectionStarted: OnStartDisinfection(kFyrStart); break;
      case kFyrDisinfectionEnded: OnEndDisinfection(); break;
      default: break;
    }
  });
}

// A plain start also shows the kFyrStart layout; only the real-time start picks kRealTimeStart. An
// abort ends a disinfection just as an end does.
void DisinfectNotifier::OnVShieldDisinfectEvent(uint32_t code, void* context) {
  common::Guarded(u"DisinfectNotifier::OnVShieldDisinfectEvent", [&] {
    auto* self = static_cast<DisinfectNotifier*>(context);
    if (self == nullptr) return;
    switch (code) {
      case kVShieldDisinfectStarted: self->OnStartDisinfection(kFyrStart); break;
      case kVShieldRealTimeDisinfectStarted: self->OnStartDisinfection(kRealTimeStart); break;
      case kVShieldDisinfectEnded:
      case kVShieldDisinfectAborted: self->OnEndDisinfection(); break;
      default: break;
    }
  });
}

// The count rises even when the popup fails, so the matching end still balances it. For example,
// two starts then one end take the count 0→2→1 and the popup stays. The sequence lock keeps a
// start from interleaving with an end. The replaced popup is closed after both locks are released.
void DisinfectNotifier::OnStartDisinfection(PopupType type) {
  static constexpr const char16_t* kFunction = u"DisinfectNotifier::OnStartDisinfection";
  popup::handle_holder replaced;
  {
    common::MutexLock sequence(sequence_lock_);
    common::MutexLock items(items_lock_);
    ++items_count_;
    logging::logger_stream(logging::kLevelInfo, kFunction) << u"itemsCount: " << items_count_;
    if (!ShowPopup(type, replaced)) logging::LogError(kFunction, u"Show popup failed");
  }
  ClosePopup(std::move(replaced));
}

bool DisinfectNotifier::ShowPopup(PopupType type, popup::handle_holder& replaced) {
  // After UnInit has orphaned the handler, or before Init, nothing is shown.
  if (internal_ == nullptr || handler_ == nullptr) return false;
  DisinfectPopupHandler* handler = handler_;
  // The handler is attached once per popup, as the controller releases it once per popup; a popup the
  // controller refuses never carries it.
  bool attached = false;
  popup::Shown shown = popup::BuildAndShow({*internal_, types_.all(), nullptr, u"DisinfectNotifier::ShowPopup"},
                                           type == kRealTimeStart ? kRealTimePopup : kFyrPopup, {},
                                           [&](const popup::Page&) -> popup::EventHandler* {
                                             // The factory may run once for each page (two or
                                             // three here), but exchange gives false only on the
                                             // first call, so the handler is attached once.
                                             if (!std::exchange(attached, true)) handler->Attach();
                                             return handler;
                                           });
  if (shown.outcome == popup::Outcome::kRefused) return false;
  // The outcome is turned into a number only for the log line.
  const auto result = static_cast<uint32_t>(shown.outcome);
  const uint32_t state = shown.handle->State();
  logging::logger_stream(logging::kLevelInfo, u"DisinfectNotifier::ShowPopup")
      << u"result: " << result << u"; state: " << state;
  // A popup discarded by its busy route, or already closed, is not kept: there would be nothing
  // left to close. It still counts as shown.
  if (shown.outcome != popup::Outcome::kDiscarded && state != popup::kHandleStateClosed) {
    // One popup at a time: the one it replaces would otherwise stay on screen with nobody to close it.
    replaced = TakeCurrentPopup();
    current_popup_ = std::move(shown.handle);
  }
  return true;
}

void DisinfectNotifier::OnEndDisinfection() {
  static constexpr const char16_t* kFunction = u"DisinfectNotifier::OnEndDisinfection";
  popup::handle_holder closing;
  {
    common::MutexLock sequence(sequence_lock_);
    common::MutexLock items(items_lock_);
    // An end with no start outstanding is logged and ignored, so the count never wraps below 0.
    if (items_count_ == 0) {
      logging::LogError(kFunction, u"OnEndDisinfect received when items count is 0");
      return;
    }
    TraceCounters(kFunction);
    // The popup stays while other disinfections run, or while the mouse is over it; in that case
    // OnMouseLeave starts the timer later.
    if (--items_count_ != 0 || mouse_inside_.load() != 0) return;

    // For example, a popup shown at tick 10000 and ended at tick 11200 has elapsed 1200, below
    // 3000, so the timer is due in 1800 ms.
    const uint64_t elapsed = platform::TickCount() - shown_at_ms_.load();
    if (elapsed < kMinDisplayMs) {
      // items_lock_ is released before StartCloseTimer takes timer_lock_, as the lock order
      // requires. sequence_lock_ stays held.
      items.Unlock();
      // On success the popup stays current; TimerProc checks the conditions again when it runs.
      if (StartCloseTimer(static_cast<uint32_t>(kMinDisplayMs - elapsed))) return;
      // Without its timer the popup would stay on screen for good: it goes now.
      items.Lock();
    }
    // Taken under the lock and closed after the scope, so no close waits while a lock is held.
    closing = TakeCurrentPopup();
  }
  ClosePopup(std::move(closing));
}

void DisinfectNotifier::TimerProc() {
  popup::handle_holder closing;
  {
    common::MutexLock items(items_lock_);
    TraceCounters(kTimerName);
    // Both conditions are checked again because a start or the mouse may have arrived while the
    // timer waited. Only items_lock_ is taken, which UnInit's timer reset relies on.
    if (items_count_ == 0 && mouse_inside_.load() == 0) closing = TakeCurrentPopup();
  }
  ClosePopup(std::move(closing));
}

bool DisinfectNotifier::StartCloseTimer(uint32_t due_ms) {
  common::MutexLock timer(timer_lock_);
  // Once there is no event queue, the timer cannot start and the caller falls back.
  if (event_queue_ == nullptr) return false;
  const uint32_t code = close_timer_.start(*event_queue_, kTimerName, due_ms,
                                           qv::framework::make_task(this, &DisinfectNotifier::TimerProc));
  // A non-zero code means the queue refused the timer.
  if (code != 0)
    logging::LogError(u"DisinfectNotifier::StartCloseTimer", u"Failed to start the close timer, err: ", code);
  return code == 0;
}

void DisinfectNotifier::TraceCounters(const char16_t* function) const {
  logging::logger_stream(logging::kLevelInfo, function)
      << u"itemsCount: " << items_count_ << u" mouseInside: " << (mouse_inside_.load() != 0);
}

popup::handle_holder DisinfectNotifier::TakeCurrentPopup() {
  // The mouse flag is cleared only when a popup is actually taken, so the next popup starts with
  // it clear.
  if (current_popup_) mouse_inside_.store(0);
  return std::move(current_popup_);
}

void DisinfectNotifier::CloseCurrentPopup() {
  popup::handle_holder closing;
  {
    common::MutexLock items(items_lock_);
    closing = TakeCurrentPopup();
  }
  ClosePopup(std::move(closing));
}

void DisinfectNotifier::ClosePopup(popup::handle_holder closing) {
  // Empty holders are common (nothing replaced, nothing to close) and return at once.
  if (!closing) return;
  popup::Handle* handle = closing.get();
  // Expiry is reported only for a popup still visible. A popup the user closed has already
  // reported closed through its handler.
  if (handle->State() == popup::kHandleStateVisible) {
    // ReportPopupResult takes the result by pointer, so it needs a local.
    const uint32_t expired = kPopupResultExpired;
    internal_->ReportPopupResult(DisinfectPopupHandler::kNotifierCode, DisinfectPopupHandler::kPopupCode, &expired);
  }
  // internal_ is still set here: UnInit clears it only after its own last call, once events and
  // timer runs have stopped.
  popup::PopupController* controller = internal_->GetPopupController();
  controller->BeforeClose(handle);
  handle->Close();
  controller->AfterClose(handle);
  closing.reset();
}

void DisinfectNotifier::OnShow() {
  // This tick starts the minimum display window that OnEndDisinfection measures.
  shown_at_ms_.store(platform::TickCount());
  mouse_inside_.store(0);
}

int DisinfectNotifier::OnMouseEnter() {
  mouse_inside_.store(1);
  return 1;
}

int DisinfectNotifier::OnMouseLeave() {
  mouse_inside_.store(0);
  // The timer is due a full kMinDisplayMs after the leave. TimerProc then closes the popup only if
  // no disinfection remains.
  StartCloseTimer(static_cast<uint32_t>(kMinDisplayMs));
  return 1;
}

int DisinfectNotifier::OnCloseClicked() {
  // The close click only clears the flag. The popup stays current until an end, the timer or
  // UnInit takes it.
  mouse_inside_.store(0);
  return 0;
}
