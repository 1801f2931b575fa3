/*
 * Runs the hub's life through four host calls, tracked by `phase_`: Init, then Start, then Stop,
 * then UnInit, which brings it back to kCreated. Init binds the host's services and plug-ins in a
 * fixed order, attaches a serial executor to `gate_` and builds the notifiers. Start registers the
 * hub as a product state observer, asks for the settings and state, and starts the notifiers. The
 * product state callbacks feed `gate_` with whether a profile is active and whether an application
 * runs full screen, and ShowNotification lets `gate_` decide with those flags. Stop and UnInit
 * undo this in reverse, and any failure in Init or Start unwinds through them.
 */
#include "hub/brenwick.h"

#include <utility>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/placeholders.h"
#include "common/work_items.h"
#include "host/elevated.h"
#include "host/errors.h"
#include "host/serv_main.h"

namespace {

// The names under which the component manager is asked for each plug-in.
constexpr const char16_t* kProductInfoName = u"productinfo";
constexpr const char16_t* kPopupControllerName = u"DialogQueue";
constexpr const char16_t* kElevatedOperationsName = u"ElevatedOperationsClient";
constexpr const char16_t* kProductStateName = u"QvProductStateCtrlClientPlg";
constexpr const char16_t* kKarmaClientName = u"eceventsclient";

// Only states 2 and 3 hold popups back; inactive (1) and suspended (4) leave the user free.
bool IsProfileActive(uint32_t profile_state) {
  return profile_state == kProfileStateActive || profile_state == kProfileStateActiveByApplication;
}

// A null result takes the default branch like any unlisted value: for example *result 2 gives
// "expired" and 7 gives "unknown".
const char16_t* PopupResultName(const uint32_t* result) {
  switch (result != nullptr ? *result : kPopupResultUnknown) {
    case kPopupResultClosed: return u"closed";
    case kPopupResultExpired: return u"expired";
    case kPopupResultInteracted: return u"interacted";
    default: return u"unknown";
  }
}

}  // namespace

// The default constructor delegates with the production notifier maker; the other constructor
// takes whatever maker it is given.
CBrenwick::CBrenwick() : CBrenwick(&hub::ProductionNotifiers) {}

CBrenwick::CBrenwick(hub::NotifierMaker make_notifiers) : make_notifiers_(std::move(make_notifiers)) {}

// The holders give back whatever a host that skipped Stop or UnInit left bound.
CBrenwick::~CBrenwick() { DestroyExecutor(); }

// All three ids answer the same IBrenwick pointer. INotificationsInternal and IProductStateEvents
// cannot be reached through this call.
void* CBrenwick::QueryInterface(const qv::Guid& iid) {
  if (iid == IQvBaseInterface::iid || iid == IServPlugin::iid || iid == IBrenwick::iid) {
    return static_cast<IBrenwick*>(this);
  }
  return nullptr;
}

void CBrenwick::Destroy() { delete this; }

// The host's calls: no exception leaves them. One from Init or Start undoes what they did.
uint32_t CBrenwick::Init(IServMain* serv_main) {
  return common::Guarded(u"CBrenwick::Init", winerr::kFunctionFailed, [&] {
    try {
      return DoInit(serv_main);
    } catch (...) {
      // UnInit resets `phase_` to kCreated, so the host may call Init again after the exception.
      UnInit();
      throw;
    }
  });
}

uint32_t CBrenwick::Start() {
  return common::Guarded(u"CBrenwick::Start", winerr::kFunctionFailed, [&] {
    try {
      return DoStart();
    } catch (...) {
      Stop();
      throw;
    }
  });
}

uint32_t CBrenwick::Stop() { return common::Guarded(u"CBrenwick::Stop", winerr::kFunctionFailed, [&] { return DoStop(); }); }

uint32_t CBrenwick::UnInit() {
  return common::Guarded(u"CBrenwick::UnInit", winerr::kFunctionFailed, [&] { return DoUnInit(); });
}

uint32_t CBrenwick::DoInit(IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"CBrenwick::Init";
  const logging::tracer trace(kFunction);
  const auto fail = [&](uint32_t code) {
    UnInit();
    return code;
  };

  // A second Init is refused before anything is touched. Setting kInitialised right after this
  // check means the fail path's UnInit skips DoStop.
  if (phase_ != Phase::kCreated) {
    logging::LogError(kFunction, u"The hub is already initialised; UnInit comes first");
    return winerr::kInvalidState;
  }
  phase_ = Phase::kInitialised;
  gate_.Reset();
  serv_main_ = serv_main;
  // When `serv_main_` is null, `fail` still runs UnInit, which must then find every field empty.
  if (serv_main_ == nullptr) {
    logging::Printf(logging::kLevelError, kFunction, u"Serv main is NULL.");
    return fail(winerr::kBadArguments);
  }
  component_manager_ = serv_main_->GetComponentManager();
  if (component_manager_ == nullptr) {
    logging::LogError(kFunction, u"Component manager is NULL.");
    return fail(winerr::kGenFailure);
  }
  event_queue_ = serv_main_->GetEventQueue();
  if (event_queue_ == nullptr) {
    logging::LogError(kFunction, u"No evt queue");
    return fail(winerr::kGenFailure);
  }
  ISerialExecutor* executor = nullptr;
  // An answer of 0 that comes with a null executor is still a failure and is reported as
  // kGenFailure.
  if (const uint32_t code = event_queue_->CreateSerialExecutor(&executor); code != 0 || executor == nullptr) {
    logging::LogError(kFunction, u"No serial exec");
    return fail(code != 0 ? code : winerr::kGenFailure);
  }
  // The executor is attached while `event_queue_` is set, so a later failure's UnInit can destroy
  // it through the same queue.
  gate_.AttachExecutor(executor);
  if (const uint32_t code = qv::framework::get_plugin(component_manager_, kProductInfoName, product_info_)) {
    logging::LogError(kFunction, u"Failed to get ProductInfo, err: ", code);
    return fail(code);
  }
  if (const uint32_t code = qv::framework::get_plugin(component_manager_, kPopupControllerName, popup_controller_)) {
    logging::LogError(kFunction, u"Failed to get PopupController, err: ", code);
    return fail(code);
  }
  gate_.BindController(popup_controller_.get());
  if (const uint32_t code =
          qv::framework::get_plugin(component_manager_, kElevatedOperationsName, elevated_operations_)) {
    logging::Printf(logging::kLevelError, kFunction, u"Failed to get elevated operations client, err: %d.", code);
    return fail(code);
  }
  if (const uint32_t code = qv::framework::get_plugin(component_manager_, kProductStateName, product_state_)) {
    logging::LogError(kFunction, u"Failed to get IProductStateControllerClient");
    return fail(code);
  }
  // A failure to get the events client is fatal, but a client without a sink is not.
  if (const uint32_t code = InitKarmaNotifier()) {
    logging::LogError(kFunction, u"Failed to init karma notifier");
    return fail(code);
  }
  // A string table that fails to load is only logged. The notifiers are built last, once every
  // required service is bound.
  if (!strings_.LoadLocalized()) logging::LogError(kFunction, u"Failed to load string resource.");
  _CreatePlugins();
  return winerr::kSuccess;
}

uint32_t CBrenwick::InitKarmaNotifier() {
  // A call made before the component manager is bound answers kBadArguments.
  if (component_manager_ == nullptr) return winerr::kBadArguments;
  if (const uint32_t code =
          qv::framework::get_plugin(component_manager_, kKarmaClientName, karma_client_, kEcEventsClientIid)) {
    return code;
  }
  // A client without a sink is accepted: popup results are then not reported.
  karma_sink_ = static_cast<IEcEventSink*>(karma_client_->QueryInterface(IEcEventSink::iid));
  return winerr::kSuccess;
}

uint32_t CBrenwick::_CreatePlugins() {
  return common::Guarded(u"CBrenwick::_CreatePlugins", winerr::kOutOfMemory, [&] {
    const logging::tracer trace(u"CBrenwick::_CreatePlugins");
    // Null entries from the maker are dropped and the remaining ones keep their order.
    for (auto& notifier : make_notifiers_()) {
      if (notifier != nullptr) notifiers_.push_back(std::move(notifier));
    }
    return winerr::kSuccess;
  });
}

uint32_t CBrenwick::DoStart() {
  static constexpr const char16_t* kFunction = u"CBrenwick::Start";
  const logging::tracer trace(kFunction);
  // A Start before a successful Init finds no product state holder and fails here with `phase_`
  // unchanged.
  if (!product_state_) {
    logging::LogError(kFunction, u"Failed to register to product state");
    return winerr::kGenFailure;
  }
  if (phase_ != Phase::kInitialised) {
    logging::LogError(kFunction, phase_ == Phase::kStarted ? u"The hub is already started"
                                                           : u"A stopped hub starts again after UnInit and Init");
    return winerr::kInvalidState;
  }
  // `phase_` is set before registering so the Stop calls on the failure paths below find a started
  // hub and unwind it.
  phase_ = Phase::kStarted;
  if (const uint32_t code = product_state_->RegisterObserver(this)) {
    logging::LogError(kFunction, u"Failed to register to product state");
    Stop();
    return code;
  }
  // Stop unregisters only when this flag shows the registration succeeded.
  observing_product_state_ = true;
  // Failed requests are only logged, and `gate_` then keeps its flags until the controller's
  // events arrive.
  if (const uint32_t code = product_state_->GetSettingsAsync()) {
    logging::LogError(kFunction, u"GetSettingsAsync failed ", code);
  }
  if (const uint32_t code = product_state_->GetStateAsync()) {
    logging::LogError(kFunction, u"GetStateAsync failed ", code);
  }

  int started = 0;
  // The iterator advances only on success, because erase already answers the next element.
  for (auto it = notifiers_.begin(); it != notifiers_.end();) {
    // A notifier whose Init throws has failed to start like one that answers a code.
    const uint32_t code =
        common::Guarded(kFunction, winerr::kFunctionFailed, [&] { return (*it)->Init(this, serv_main_); });
    if (code != 0) {
      logging::LogError(kFunction, u"A Plugin failed to start");
      it = notifiers_.erase(it);  // destroyed at once; it never receives UnInit
    } else {
      ++started;
      ++it;
    }
  }
  logging::Printf(logging::kLevelDebug, kFunction, u"Nr of initialized plugins: %d", started);
  // For example, with three notifiers of which two fail, one is started and Start succeeds. When
  // all fail, the list is empty and Stop has none to uninitialise.
  if (started == 0) {
    logging::LogError(kFunction, u"All subplugins failed to start.");
    Stop();
    return winerr::kFunctionFailed;
  }
  return winerr::kSuccess;
}

uint32_t CBrenwick::DoStop() {
  static constexpr const char16_t* kFunction = u"CBrenwick::Stop";
  const logging::tracer trace(kFunction);
  // Only a started hub has anything to stop; a host may also stop one that stopped itself in a
  // failed Start.
  if (phase_ != Phase::kStarted) return winerr::kSuccess;
  // The order matters: the gate stops first, then the observer is unregistered so no product state
  // callback can reach the gate, then the executor goes, and the notifiers are uninitialised last.
  phase_ = Phase::kStopped;
  gate_.Stop();
  if (std::exchange(observing_product_state_, false)) product_state_->UnregisterObserver(this);
  DestroyExecutor();
  // Each UnInit is guarded, so one that throws does not stop the ones after it. The notifiers stay
  // in the list until DoUnInit clears them.
  for (const auto& notifier : notifiers_) common::Guarded(kFunction, [&] { notifier->UnInit(); });
  return winerr::kSuccess;
}

void CBrenwick::DestroyExecutor() {
  // Called from Stop, UnInit and the destructor. The executor is always given back to the event
  // queue that created it.
  if (ISerialExecutor* executor = gate_.DetachExecutor()) event_queue_->DestroySerialExecutor(executor);
}

uint32_t CBrenwick::DoUnInit() {
  const logging::tracer trace(u"CBrenwick::UnInit");
  // A host that skipped Stop leaves notifiers and observers running that hold what is given back below.
  if (phase_ == Phase::kStarted) DoStop();
  phase_ = Phase::kCreated;
  // A failed Init comes here without Stop: its serial executor must not outlive the hub's use of it.
  DestroyExecutor();
  // The holders are reset only after the observer is unregistered and the notifiers are stopped,
  // since both could still use them.
  product_state_.reset();
  popup_controller_.reset();
  karma_sink_ = nullptr;
  karma_client_.reset();
  elevated_operations_.reset();
  component_manager_ = nullptr;
  // `event_queue_` is cleared only after DestroyExecutor, which needs it.
  event_queue_ = nullptr;
  // Clearing the list deletes the notifiers, after their UnInit has run in Stop.
  notifiers_.clear();
  product_info_.reset();
  strings_.Unload();
  return winerr::kSuccess;
}

popup::PopupController* CBrenwick::GetPopupController() { return popup_controller_.get(); }

// `mode` takes the ShowMode values, and `gate_` picks show, postpone or close from its current
// flags.
uint32_t CBrenwick::ShowNotification(popup::Handle* handle, uint32_t mode) { return gate_.Show(handle, mode); }

uint32_t CBrenwick::ReportPopupResult(uint32_t notifier_code, uint32_t popup_code, const uint32_t* result) {
  const char16_t* name = PopupResultName(result);
  // Answers kGenFailure when there is no sink or the result is unknown. The name is compared by
  // content, not by pointer.
  if (karma_sink_ == nullptr || name == std::u16string_view(u"unknown")) return winerr::kGenFailure;
  return karma_sink_->Report(kReportKindPopupResult, notifier_code, popup_code, name);
}

IServPlugin* CBrenwick::GetElevatedOperationsClient() { return elevated_operations_.get(); }

IProductInfoUI* CBrenwick::GetProductInfo() { return product_info_.get(); }

std::u16string CBrenwick::LoadString(uint32_t id) {
  // The raw string comes from the loaded table, and its "<#...>" placeholders are then expanded
  // through the product info plug-in.
  return common::ExpandProductPlaceholders(product_info_.get(), strings_.Load(id));
}

bool CBrenwick::SaveThroughRegistryOperations(const char16_t* function, const RegValueRecord* record,
                                              bool (IRegistryOperations::*save)(const RegValueRecord*)) {
  const logging::tracer trace(function);
  if (!elevated_operations_) {
    logging::LogError(function, u"Elevated operations client is null.");
    return false;
  }
  // The registry interface is asked for again on every save and is not kept.
  auto* operations = static_cast<IRegistryOperations*>(elevated_operations_->QueryInterface(IRegistryOperations::iid));
  if (operations == nullptr) {
    logging::LogError(function, u"Registry operations client is null.");
    return false;
  }
  // The save's own result is only logged; true means just that the request reached the client.
  if (!(operations->*save)(record)) logging::LogError(function, u"Failed to save reg value.");
  return true;  // the request reached the client
}

bool CBrenwick::SaveRegKey(const RegValueRecord* record) {
  return SaveThroughRegistryOperations(u"CBrenwick::SaveRegKey", record, &IRegistryOperations::SaveRegValue);
}

bool CBrenwick::SaveRegKeyAsync(const RegValueRecord* record) {
  return SaveThroughRegistryOperations(u"CBrenwick::SaveRegKeyAsync", record, &IRegistryOperations::SaveRegValueAsync);
}

void CBrenwick::OnStateChanged(const ProductState* state, const char16_t* /*application_name*/) {
  static constexpr const char16_t* kFunction = u"CBrenwick::OnStateChanged";
  common::Guarded(kFunction, [&] {
    const logging::tracer trace(kFunction);
    // A null state leaves the gate's profile flag unchanged.
    if (state == nullptr) return;
    const bool active = IsProfileActive(state->profile_state);
    logging::logger_stream(logging::kLevelInfo, kFunction) << u"Profile acitve: " << active;
    gate_.SetProfileActive(active);
  });
}

// General settings changes are ignored; full screen comes only from the settings response and the
// full-screen event.
void CBrenwick::OnSettingsChanged(const ProductSettings* /*settings*/) {}

void CBrenwick::OnGetSettingsResponse(const ProductSettings* settings) {
  common::Guarded(u"CBrenwick::OnGetSettingsResponse", [&] {
    // Any non-zero `full_screen_mode` counts as full screen.
    if (settings != nullptr) gate_.SetFullScreen(settings->full_screen_mode != 0);
  });
}

void CBrenwick::OnFullScreenModeChanged(uint32_t full_screen) {
  common::Guarded(u"CBrenwick::OnFullScreenModeChanged", [&] { gate_.SetFullScreen(full_screen != 0); });
}
