#include "notifiers/threats/disinfect_notifier.h"

#include "common/logging.h"
#include "common/work_items.h"
#include "host/errors.h"
#include "host/serv_main.h"
#include "platform/clock.h"

namespace {

// Product strings.
constexpr uint32_t kFyrTitle = 170;
constexpr uint32_t kFyrText = 171;
constexpr uint32_t kFyrDetailsText = 172;
constexpr uint32_t kRealTimeTitle = 173;
constexpr uint32_t kRealTimeText = 174;
constexpr uint32_t kRealTimeDetailsText = 175;

}  // namespace

void DisinfectPopupHandler::Attach() {
  std::lock_guard count(count_lock_);
  ++attached_;
}

void DisinfectPopupHandler::Orphan() {
  {
    std::unique_lock observer(observer_lock_);
    observer_ = nullptr;
  }
  std::unique_lock count(count_lock_);
  orphaned_ = true;
  EndIfUnused(count);
}

void DisinfectPopupHandler::Release() {
  std::unique_lock count(count_lock_);
  if (attached_ != 0) --attached_;
  EndIfUnused(count);
}

void DisinfectPopupHandler::EndIfUnused(std::unique_lock<std::mutex>& count) {
  if (!orphaned_ || attached_ != 0) return;
  count.unlock();
  delete this;
}

int DisinfectPopupHandler::Notify(int (DisinfectPopupObserver::*call)(), int fallback) {
  std::shared_lock observer(observer_lock_);
  return observer_ != nullptr ? (observer_->*call)() : fallback;
}

void DisinfectPopupHandler::OnShow() {
  std::shared_lock observer(observer_lock_);
  if (observer_ != nullptr) observer_->OnShow();
}

int DisinfectPopupHandler::OnMouseEnter() { return Notify(&DisinfectPopupObserver::OnMouseEnter, 1); }

int DisinfectPopupHandler::OnMouseLeave() { return Notify(&DisinfectPopupObserver::OnMouseLeave, 1); }

int DisinfectPopupHandler::OnCloseClicked() {
  Notify(&DisinfectPopupObserver::OnCloseClicked, 0);
  Report(kPopupResultClosed);
  return 0;
}

DisinfectNotifier::~DisinfectNotifier() {
  if (handler_ != nullptr) std::exchange(handler_, nullptr)->Orphan();
}

uint32_t DisinfectNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"DisinfectNotifier::Init";
  const logging::tracer trace(kFunction);
  const auto fail = [this](uint32_t code) {
    UnInit();
    return code;
  };
  const auto error = [](const char16_t* text) { logging::Printf(logging::kLevelError, kFunction, u"%s", text); };

  internal_ = internal;
  if (internal_ == nullptr) {
    error(u"pointer to notifications is null");
    return fail(winerr::kBadArguments);
  }
  types_.register_all(internal_->GetPopupController());
  if (serv_main == nullptr) {
    error(u"ServMain is null");
    return fail(winerr::kBadArguments);
  }
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) {
    error(u"failed to get component manager");
    return fail(winerr::kGenFailure);
  }
  event_queue_ = serv_main->GetEventQueue();
  if (event_queue_ == nullptr) return fail(winerr::kGenFailure);
  if (const uint32_t code = qv::framework::get_plugin(components, kFyrAdapterClientName, fyr_adapter_)) {
    error(u"Failed to get fyr com client plugin");
    return fail(code);
  }
  if (const uint32_t code = qv::framework::get_plugin(components, kVShieldCommPeerName, vshield_peer_)) {
    error(u"Failed to get VShield com client plugin");
    return fail(code);
  }
  if (handler_ != nullptr) std::exchange(handler_, nullptr)->Orphan();
  handler_ = new DisinfectPopupHandler(internal_, this);
  fyr_adapter_->RegisterSink(this);
  vshield_peer_->RegisterDisinfectCallback(&DisinfectNotifier::OnVShieldDisinfectEvent, this);
  return winerr::kSuccess;
}

uint32_t DisinfectNotifier::UnInit() {
  const logging::tracer trace(u"DisinfectNotifier::UnInit");
  if (internal_ == nullptr) return winerr::kSuccess;
  if (vshield_peer_) vshield_peer_->UnregisterDisinfectCallback(&DisinfectNotifier::OnVShieldDisinfectEvent, this);
  if (fyr_adapter_) fyr_adapter_->UnregisterSink(this);
  vshield_peer_.reset();
  fyr_adapter_.reset();
  // Letting go of the handler first means no popup callback can start a close timer after it is cancelled.
  if (handler_ != nullptr) std::exchange(handler_, nullptr)->Orphan();
  {
    std::lock_guard timer(timer_lock_);
    close_timer_.reset();
  }
  CloseCurrentPopup();
  event_queue_ = nullptr;
  types_.reset();
  internal_ = nullptr;
  return winerr::kSuccess;
}

void DisinfectNotifier::OnFyrDetection(const IFyrDetectionEvent* event) {
  if (event == nullptr) return;
  switch (event->Kind()) {
    case kFyrDisinfectionStarted: OnStartDisinfection(kFyrStart); break;
    case kFyrDisinfectionEnded: OnEndDisinfection(); break;
    default: break;
  }
}

void DisinfectNotifier::OnVShieldDisinfectEvent(uint32_t code, void* context) {
  auto* self = static_cast<DisinfectNotifier*>(context);
  if (self == nullptr) return;
  switch (code) {
    case kVShieldDisinfectStarted: self->OnStartDisinfection(kFyrStart); break;
    case kVShieldRealTimeDisinfectStarted: self->OnStartDisinfection(kRealTimeStart); break;
    case kVShieldDisinfectEnded:
    case kVShieldDisinfectAborted: self->OnEndDisinfection(); break;
    default: break;
  }
}

void DisinfectNotifier::OnStartDisinfection(PopupTypeIndex type) {
  static constexpr const char16_t* kFunction = u"DisinfectNotifier::OnStartDisinfection";
  std::lock_guard sequence(sequence_lock_);
  std::lock_guard items(items_lock_);
  ++items_count_;
  logging::logger_stream(logging::kLevelInfo, kFunction) << u"itemsCount: " << items_count_;
  if (!ShowPopup(type)) logging::Printf(logging::kLevelError, kFunction, u"Show popup failed");
}

bool DisinfectNotifier::ShowPopup(PopupTypeIndex type) {
  if (internal_ == nullptr || handler_ == nullptr) return false;
  popup::PopupController* controller = internal_->GetPopupController();
  popup::handle_holder handle = popup::handle_holder::adopt(controller, controller->MakeUnique(types_[type]));
  if (!handle) return false;
  handler_->Attach();
  FillPopup(*handle.get(), type);

  const uint32_t result = internal_->ShowNotification(handle.get(), kShowDiscardWhileBusy);
  const uint32_t state = handle->State();
  logging::logger_stream(logging::kLevelInfo, u"DisinfectNotifier::ShowPopup")
      << u"result: " << result << u"; state: " << state;
  if (result != kShowDiscarded && state != popup::kHandleStateClosed) {
    // One popup at a time: the one it replaces would otherwise stay on screen with nobody to close it.
    CloseCurrentPopup();
    current_popup_ = std::move(handle);
  }
  return true;
}

void DisinfectNotifier::FillPopup(popup::Handle& handle, PopupTypeIndex type) {
  const popup::PopupType t0 = types_[kFyrStart];
  const popup::PopupType t1 = types_[kFyrDetails];
  const popup::PopupType t2 = types_[kRealTimeStart];
  const popup::PopupType t3 = types_[kRealTimeDetails];
  const auto text = [this](uint32_t id) { return internal_->LoadString(id); };

  handle.Page(types_[type]).SetIcon(popup::kIconCritical).SetEventHandler(handler_).SetTypePair(t0, t1);
  handle.Page(t1)
      .SetIcon(popup::kIconCritical)
      .SetEventHandler(handler_)
      .SetTitle(text(kFyrTitle).c_str())
      .SetText(text(kFyrDetailsText).c_str())
      .SetTypePair(t0, t1)
      .SetTypePair(t2, t1);
  if (type == kFyrStart) {
    handle.Page(t0).SetTitle(text(kFyrTitle).c_str()).SetText(text(kFyrText).c_str()).SetTypePair(t2, t1);
  } else if (type == kRealTimeStart) {
    handle.Page(t2)
        .SetTitle(text(kRealTimeTitle).c_str())
        .SetText(text(kRealTimeText).c_str())
        .SetTypePair(t2, t3);
    handle.Page(t3)
        .SetIcon(popup::kIconCritical)
        .SetEventHandler(handler_)
        .SetTitle(text(kRealTimeTitle).c_str())
        .SetText(text(kRealTimeDetailsText).c_str())
        .SetTypePair(t0, t1)
        .SetTypePair(t2, t3);
  }
}

void DisinfectNotifier::OnEndDisinfection() {
  static constexpr const char16_t* kFunction = u"DisinfectNotifier::OnEndDisinfection";
  std::lock_guard sequence(sequence_lock_);
  std::unique_lock items(items_lock_);
  if (items_count_ == 0) {
    logging::Printf(logging::kLevelError, kFunction, u"OnEndDisinfect received when items count is 0");
    return;
  }
  TraceCounters(kFunction);
  if (--items_count_ != 0 || mouse_inside_.load() != 0) return;

  const uint64_t elapsed = platform::TickCount() - shown_at_ms_.load();
  if (elapsed < kMinDisplayMs) {
    items.unlock();
    StartCloseTimer(static_cast<uint32_t>(kMinDisplayMs - elapsed));
  } else {
    CloseCurrentPopup();
  }
}

void DisinfectNotifier::TimerProc() {
  std::lock_guard items(items_lock_);
  TraceCounters(u"DisinfectNotifier::TimerProc");
  if (items_count_ == 0 && mouse_inside_.load() == 0) CloseCurrentPopup();
}

void DisinfectNotifier::StartCloseTimer(uint32_t due_ms) {
  std::lock_guard timer(timer_lock_);
  if (event_queue_ == nullptr) return;
  qv::framework::start_timer(*event_queue_, u"DisinfectNotifier::TimerProc", due_ms, kEqNoPeriod,
                             qv::framework::make_task(this, &DisinfectNotifier::TimerProc), close_timer_);
}

void DisinfectNotifier::TraceCounters(const char16_t* function) const {
  logging::logger_stream(logging::kLevelInfo, function)
      << u"itemsCount: " << items_count_ << u" mouseInside: " << (mouse_inside_.load() != 0);
}

void DisinfectNotifier::CloseCurrentPopup() {
  if (!current_popup_) return;
  popup::Handle* handle = current_popup_.get();
  if (handle->State() == popup::kHandleStateVisible) {
    const uint32_t expired = kPopupResultExpired;
    internal_->ReportPopupResult(DisinfectPopupHandler::kNotifierCode, DisinfectPopupHandler::kPopupCode, &expired);
  }
  popup::PopupController* controller = internal_->GetPopupController();
  controller->BeforeClose(handle);
  handle->Close();
  controller->AfterClose(handle);
  current_popup_.reset();
  mouse_inside_.store(0);
}

void DisinfectNotifier::OnShow() {
  shown_at_ms_.store(platform::TickCount());
  mouse_inside_.store(0);
}

int DisinfectNotifier::OnMouseEnter() {
  mouse_inside_.store(1);
  return 1;
}

int DisinfectNotifier::OnMouseLeave() {
  mouse_inside_.store(0);
  StartCloseTimer(static_cast<uint32_t>(kMinDisplayMs));
  return 1;
}

int DisinfectNotifier::OnCloseClicked() {
  mouse_inside_.store(0);
  return 0;
}
