/*
 * Stands in for the product's state controller. Profile state, settings, profile settings and the
 * observer list are kept under one mutex. Setters and the `Get*Async` calls queue deliveries, and
 * the scheduler runs them one task at a time in queue order. Each delivery goes to a snapshot of
 * the observers taken when it starts, skipping any observer unregistered meanwhile.
 * `UnregisterObserver` waits for a delivery to that observer running on another thread, and
 * `Leaks` reports observers that were never unregistered.
 */
#include "agent/product_state.h"

#include <algorithm>

#include "agent/scheduler.h"
#include "agent/text.h"
#include "agent/timeline.h"
#include "host/errors.h"

namespace agent {
namespace {

std::u16string DescribeState(const ProductState& state) {
  // Both active states count as active. For example, profile 2 in one of them is described as
  // `profile 2 state <n> (active)`.
  const bool busy =
      state.profile_state == kProfileStateActive || state.profile_state == kProfileStateActiveByApplication;
  return u"profile " + Decimal(state.profile_id) + u" state " + Decimal(state.profile_state) +
         (busy ? u" (active)" : u" (not active)");
}

}  // namespace

ProductStateController::ProductStateController(Scheduler& scheduler, Timeline& timeline)
    : scheduler_(scheduler), timeline_(timeline) {}

void ProductStateController::SetProfileState(uint32_t profile_state, uint32_t profile_id, std::u16string application) {
  ProductState state{profile_id, profile_state};
  {
    common::MutexLock lock(mutex_);
    state_ = state;
    application_ = application;
  }
  // State and application are captured by value, so the event carries what was set by this call
  // even if a later call replaces it before delivery.
  Deliver(u"OnStateChanged(" + DescribeState(state) + u")", [state, application](IProductStateEvents* observer) {
    observer->OnStateChanged(&state, application.c_str());
  });
}

void ProductStateController::SetFullScreen(bool full_screen) {
  // Full-screen mode is not stored; it is only delivered.
  Deliver(u"OnFullScreenModeChanged(" + Decimal(full_screen ? 1 : 0) + u")",
          [full_screen](IProductStateEvents* observer) { observer->OnFullScreenModeChanged(full_screen ? 1 : 0); });
}

void ProductStateController::SetSettings(const ProductSettings& settings) {
  {
    common::MutexLock lock(mutex_);
    settings_ = settings;
  }
  Deliver(u"OnSettingsChanged(full screen " + Decimal(settings.full_screen_mode) + u")",
          [settings](IProductStateEvents* observer) { observer->OnSettingsChanged(&settings); });
}

void ProductStateController::SetFullScreenSetting(bool full_screen) {
  // The other settings fields are kept as they are, and only `full_screen_mode` is replaced.
  ProductSettings settings = this->settings();
  settings.full_screen_mode = full_screen ? 1 : 0;
  SetSettings(settings);
}

void ProductStateController::SetProfilesSettings(const ProfilesSettings& settings) {
  common::MutexLock lock(mutex_);
  // Stored only, with no event delivered.
  profiles_settings_ = settings;
}

void ProductStateController::SetProfilesRecommendationAllowed(bool allowed) {
  common::MutexLock lock(mutex_);
  recommendation_allowed_ = allowed;
}

void ProductStateController::RefuseRegistration(std::optional<uint32_t> code) {
  common::MutexLock lock(mutex_);
  // A code makes `RegisterObserver` answer that code. `nullopt` lets registration succeed again.
  registration_failure_ = code;
}

ProductState ProductStateController::state() const {
  common::MutexLock lock(mutex_);
  return state_;
}

ProductSettings ProductStateController::settings() const {
  common::MutexLock lock(mutex_);
  return settings_;
}

size_t ProductStateController::ObserverCount() const {
  common::MutexLock lock(mutex_);
  return observers_.size();
}

std::vector<std::u16string> ProductStateController::Leaks() const {
  common::MutexLock lock(mutex_);
  if (observers_.empty()) return {};
  return {u"product state controller: " + Decimal(static_cast<int64_t>(observers_.size())) +
          (observers_.size() == 1 ? u" observer was" : u" observers were") + u" never unregistered"};
}

// `delivery_scheduled_` keeps at most one `RunNextDelivery` chain pending, so deliveries run one
// at a time in queue order, each through the scheduler rather than inside the setter.
void ProductStateController::Deliver(std::u16string what, Delivery delivery) {
  common::MutexLock lock(mutex_);
  deliveries_.push_back({std::move(what), std::move(delivery)});
  if (!delivery_scheduled_) {
    delivery_scheduled_ = true;
    scheduler_.Schedule(0, [this] { RunNextDelivery(); });
  }
}

// Runs one queued delivery, then schedules itself again while more are queued. The flag is cleared
// under the same lock that `Deliver` takes, so a `Deliver` arriving at the end either finds the
// flag set and its item is picked up by the next run, or schedules a new run.
void ProductStateController::RunNextDelivery() {
  PendingDelivery next;
  std::vector<IProductStateEvents*> targets;
  {
    common::MutexLock lock(mutex_);
    if (deliveries_.empty()) {
      delivery_scheduled_ = false;
      return;
    }
    next = std::move(deliveries_.front());
    deliveries_.pop_front();
    // The copy lets observers register or unregister while callbacks run, since the callbacks are
    // made without the mutex.
    targets = observers_;
  }
  timeline_.Append(TimelineKind::kStateDelivered, next.what + u" to " + Decimal(static_cast<int64_t>(targets.size())) +
                                                      (targets.size() == 1 ? u" observer" : u" observers"));
  for (IProductStateEvents* target : targets) {
    {
      common::MutexLock lock(mutex_);
      // An observer unregistered meanwhile is not called any more.
      if (std::find(observers_.begin(), observers_.end(), target) == observers_.end()) continue;
      // These two fields let `UnregisterObserver` on another thread tell that this observer is
      // being called right now.
      delivering_to_ = target;
      delivering_on_ = std::this_thread::get_id();
    }
    next.delivery(target);
    {
      common::MutexLock lock(mutex_);
      delivering_to_ = nullptr;
    }
    // Waiters in `UnregisterObserver` wake up only after `delivering_to_` has been cleared.
    delivery_finished_.NotifyAll();
  }
  common::MutexLock lock(mutex_);
  if (deliveries_.empty()) {
    delivery_scheduled_ = false;
  } else {
    scheduler_.Schedule(0, [this] { RunNextDelivery(); });
  }
}

void* ProductStateController::QueryInterface(const qv::Guid& iid) {
  if (iid == IQvBaseInterface::iid || iid == IProductStateControllerClient::iid) {
    return static_cast<IProductStateControllerClient*>(this);
  }
  return nullptr;
}

uint32_t ProductStateController::Reserved1() { return winerr::kNotSupported; }
uint32_t ProductStateController::Reserved2() { return winerr::kNotSupported; }
uint32_t ProductStateController::Reserved3() { return winerr::kNotSupported; }
uint32_t ProductStateController::Reserved4() { return winerr::kNotSupported; }
uint32_t ProductStateController::Reserved5() { return winerr::kNotSupported; }
uint32_t ProductStateController::Reserved7() { return winerr::kNotSupported; }
uint32_t ProductStateController::Reserved9() { return winerr::kNotSupported; }

uint32_t ProductStateController::GetProfile(ProductState* out) {
  if (out == nullptr) return winerr::kInvalidParameter;
  *out = state();
  return winerr::kSuccess;
}

uint32_t ProductStateController::GetProfilesSettings(ProfilesSettings* out) {
  if (out == nullptr) return winerr::kInvalidParameter;
  common::MutexLock lock(mutex_);
  *out = profiles_settings_;
  return winerr::kSuccess;
}

uint32_t ProductStateController::SetProfilesSettings(const ProfilesSettings* settings) {
  if (settings == nullptr) return winerr::kInvalidParameter;
  // The interface overload checks for null and forwards to the overload that takes a reference.
  SetProfilesSettings(*settings);
  return winerr::kSuccess;
}

uint32_t ProductStateController::GetStateAsync() {
  ProductState state;
  std::u16string application;
  {
    common::MutexLock lock(mutex_);
    state = state_;
    application = application_;
  }
  // Success is answered at once. The state arrives later as a delivery to every registered
  // observer, not only to the caller.
  Deliver(
      u"OnStateChanged(" + DescribeState(state) + u") answering GetStateAsync",
      [state, application](IProductStateEvents* observer) { observer->OnStateChanged(&state, application.c_str()); });
  return winerr::kSuccess;
}

uint32_t ProductStateController::GetSettingsAsync() {
  const ProductSettings settings = this->settings();
  Deliver(u"OnGetSettingsResponse(full screen " + Decimal(settings.full_screen_mode) + u")",
          [settings](IProductStateEvents* observer) { observer->OnGetSettingsResponse(&settings); });
  return winerr::kSuccess;
}

uint32_t ProductStateController::RegisterObserver(IProductStateEvents* observer) {
  if (observer == nullptr) return winerr::kInvalidParameter;
  common::MutexLock lock(mutex_);
  // A refusal code takes precedence over the duplicate check, and nothing is added.
  if (registration_failure_) return *registration_failure_;
  if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
    // A duplicate is logged as a fault and is not added a second time.
    timeline_.Append(TimelineKind::kFault, u"product state controller: an observer registered twice");
    return winerr::kInvalidParameter;
  }
  observers_.push_back(observer);
  return winerr::kSuccess;
}

uint32_t ProductStateController::UnregisterObserver(IProductStateEvents* observer) {
  common::MutexLock lock(mutex_);
  const auto found = std::find(observers_.begin(), observers_.end(), observer);
  if (found == observers_.end()) {
    timeline_.Append(TimelineKind::kFault, u"product state controller: unregistering an observer not registered");
    return winerr::kNotFound;
  }
  observers_.erase(found);
  // A delivery to it on another thread ends before the observer may go away.
  const auto me = std::this_thread::get_id();
  while (delivering_to_ == observer && delivering_on_ != me) delivery_finished_.Wait(lock);
  return winerr::kSuccess;
}

bool ProductStateController::IsProfilesRecommendationAllowed() {
  common::MutexLock lock(mutex_);
  return recommendation_allowed_;
}

}  // namespace agent
