#pragma once
// The product state controller: the active profile, the product's settings and full-screen changes,
// delivered to registered observers on the controller's threads.

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

// Profile states carried in ProductState::profile_state.
inline constexpr uint32_t kProfileStateInactive = 1;
inline constexpr uint32_t kProfileStateActive = 2;
inline constexpr uint32_t kProfileStateActiveByApplication = 3;
inline constexpr uint32_t kProfileStateSuspended = 4;

struct ProductState {
  uint32_t profile_id;
  uint32_t profile_state;  // 2 and 3: a profile is active and the user must not be disturbed
};

struct ProductSettings {
  uint32_t values[11];        // owned by the controller; not read by this module
  uint32_t full_screen_mode;  // non-zero: an application runs in full-screen mode
};

struct ProfilesSettings {
  uint32_t profiles_on;  // automatic profiles switched on
  uint32_t reserved[3];
};

class IProductStateEvents {
 public:
  virtual void OnStateChanged(const ProductState* state, const char16_t* application_name) = 0;
  virtual void OnSettingsChanged(const ProductSettings* settings) = 0;
  virtual void OnGetSettingsResponse(const ProductSettings* settings) = 0;
  virtual void OnReservedEvent3() = 0;
  virtual void OnFullScreenModeChanged(uint32_t full_screen) = 0;
  virtual void OnReservedEvent5() = 0;
  virtual void OnReservedEvent6() = 0;
  virtual void OnReservedEvent7() = 0;

 protected:
  ~IProductStateEvents() = default;
};

class IProductStateControllerClient : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{0A17DD32-FFD0-A1DE-CA45-04317745BBB7}");

  // Slots 1 to 5 belong to other clients of the controller.
  virtual uint32_t Reserved1() = 0;
  virtual uint32_t Reserved2() = 0;
  virtual uint32_t Reserved3() = 0;
  virtual uint32_t Reserved4() = 0;
  virtual uint32_t Reserved5() = 0;
  // Slot 6: the current profile, synchronously.
  virtual uint32_t GetProfile(ProductState* out) = 0;
  virtual uint32_t Reserved7() = 0;
  // Slot 8: the automatic profiles' settings.
  virtual uint32_t GetProfilesSettings(ProfilesSettings* out) = 0;
  virtual uint32_t Reserved9() = 0;
  // Slot 10: answered later through IProductStateEvents::OnStateChanged.
  virtual uint32_t GetStateAsync() = 0;
  // Slot 11.
  virtual uint32_t SetProfilesSettings(const ProfilesSettings* settings) = 0;
  // Slot 12: answered later through IProductStateEvents::OnGetSettingsResponse.
  virtual uint32_t GetSettingsAsync() = 0;
  // Slots 13 and 14: the observer stays registered until unregistered; the caller keeps it alive.
  // Observer calls come on the controller's threads, one at a time. Once UnregisterObserver returns, no
  // call of the observer runs on another thread or will start.
  virtual uint32_t RegisterObserver(IProductStateEvents* observer) = 0;
  virtual uint32_t UnregisterObserver(IProductStateEvents* observer) = 0;
  // Slot 15: whether the product may recommend automatic profiles after the first week.
  virtual bool IsProfilesRecommendationAllowed() = 0;

 protected:
  ~IProductStateControllerClient() = default;
};
