#pragma once
// The product state controller ("QvProductStateCtrlClientPlg"): the profile state, the settings
// record and the full-screen flag. Deliveries to observers are scheduled on the agent's scheduler,
// so they run when the test drains (manual) or on a worker (real), never inside the call that caused
// them. Unregistering waits for a delivery to that observer running on another thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/mutex.h"
#include "host/product_state.h"

namespace agent {

class Scheduler;
class Timeline;

class ProductStateController final : public IProductStateControllerClient {
 public:
  ProductStateController(Scheduler& scheduler, Timeline& timeline);
  ProductStateController(const ProductStateController&) = delete;
  ProductStateController& operator=(const ProductStateController&) = delete;

  // Changes the profile state and delivers OnStateChanged to every observer.
  void SetProfileState(uint32_t profile_state, uint32_t profile_id = 1, std::u16string application = u"");
  // Delivers OnFullScreenModeChanged to every observer (the settings record keeps its own flag).
  void SetFullScreen(bool full_screen);
  // Replaces the settings record and delivers OnSettingsChanged.
  void SetSettings(const ProductSettings& settings);
  // Sets the full-screen field of the settings record and delivers OnSettingsChanged.
  void SetFullScreenSetting(bool full_screen);
  void SetProfilesSettings(const ProfilesSettings& settings);
  void SetProfilesRecommendationAllowed(bool allowed);
  using Delivery = std::function<void(IProductStateEvents*)>;
  // Queues `delivery` to every observer registered when it runs; `what` names it in the timeline.
  // Deliveries run one at a time, in the order they were asked for. Tests deliver what the controller
  // itself never would (a null record) through it.
  void Deliver(std::u16string what, Delivery delivery) EXCLUDES(mutex_);
  // While a code is set, RegisterObserver answers it and registers nothing.
  void RefuseRegistration(std::optional<uint32_t> code) EXCLUDES(mutex_);

  ProductState state() const;
  ProductSettings settings() const;
  size_t ObserverCount() const;
  // Observers still registered.
  std::vector<std::u16string> Leaks() const;

  // IQvBaseInterface / IProductStateControllerClient
  void* QueryInterface(const qv::Guid& iid) override;
  uint32_t Reserved1() override;
  uint32_t Reserved2() override;
  uint32_t Reserved3() override;
  uint32_t Reserved4() override;
  uint32_t Reserved5() override;
  uint32_t GetProfile(ProductState* out) override;
  uint32_t Reserved7() override;
  uint32_t GetProfilesSettings(ProfilesSettings* out) override;
  uint32_t Reserved9() override;
  uint32_t GetStateAsync() override;
  uint32_t SetProfilesSettings(const ProfilesSettings* settings) override;
  uint32_t GetSettingsAsync() override;
  uint32_t RegisterObserver(IProductStateEvents* observer) override;
  uint32_t UnregisterObserver(IProductStateEvents* observer) override;
  bool IsProfilesRecommendationAllowed() override;

 private:
  struct PendingDelivery {
    std::u16string what;
    Delivery delivery;
  };
  void RunNextDelivery();

  Scheduler& scheduler_;
  Timeline& timeline_;
  mutable common::Mutex mutex_;
  common::CondVar delivery_finished_;
  std::vector<IProductStateEvents*> observers_ GUARDED_BY(mutex_);
  std::deque<PendingDelivery> deliveries_ GUARDED_BY(mutex_);
  bool delivery_scheduled_ GUARDED_BY(mutex_) = false;
  // Observer being called right now and the thread calling it.
  IProductStateEvents* delivering_to_ GUARDED_BY(mutex_) = nullptr;
  std::thread::id delivering_on_ GUARDED_BY(mutex_);
  ProductState state_ GUARDED_BY(mutex_){1, kProfileStateInactive};
  std::u16string application_ GUARDED_BY(mutex_);
  ProductSettings settings_ GUARDED_BY(mutex_){};
  ProfilesSettings profiles_settings_ GUARDED_BY(mutex_){};
  bool recommendation_allowed_ GUARDED_BY(mutex_) = true;
  std::optional<uint32_t> registration_failure_ GUARDED_BY(mutex_);
};

}  // namespace agent
