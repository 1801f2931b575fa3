#pragma once
// What every notifier needs to make popups: its registered popup types, its handle group, and the
// build-and-show sequence (make a handle, fill its pages, add it to the group, hand it to the hub,
// give back the notifier's own reference).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/popup_controller.h"
#include "hub/notifications.h"

namespace popup {

// Popup types registered with a controller, one per layout; unregistered when emptied.
template <size_t N>
class registered_types {
 public:
  registered_types() = default;
  registered_types(const registered_types&) = delete;
  registered_types& operator=(const registered_types&) = delete;
  ~registered_types() { reset(); }

  // Registers N types in order.
  void register_all(PopupController* controller) {
    reset();
    controller_ = controller;
    for (auto& type : types_) type = controller_->RegisterPopupType();
  }
  // Unregisters them in order; nothing when none are registered.
  void reset() {
    if (controller_ == nullptr) return;
    for (auto type : types_) controller_->UnregisterPopupType(type);
    controller_ = nullptr;
  }

  PopupType operator[](size_t index) const { return types_[index]; }
  explicit operator bool() const { return controller_ != nullptr; }

 private:
  PopupController* controller_ = nullptr;
  std::array<PopupType, N> types_{};
};

// A handle group and the controller that made it; destroyed when emptied.
class group_holder {
 public:
  group_holder() = default;
  group_holder(const group_holder&) = delete;
  group_holder& operator=(const group_holder&) = delete;
  ~group_holder() { reset(); }

  // False when the controller made no group.
  bool create(PopupController* controller);
  void reset();

  HandleGroup* get() const { return group_; }
  explicit operator bool() const { return group_ != nullptr; }

 private:
  PopupController* controller_ = nullptr;
  HandleGroup* group_ = nullptr;
};

enum class BuildResult { kRefused, kShown, kPostponed, kDiscarded };

// Makes a popup of `type`, lets `fill` fill its pages, adds it to `group` and hands it to the hub
// with `mode` (a ShowMode); the notifier's reference is given back in every case. kRefused when the
// controller made no handle: nothing is filled or shown, and nothing is logged here.
BuildResult BuildAndShow(INotificationsInternal& hub, HandleGroup* group, PopupType type, uint32_t mode,
                         const std::function<void(Handle&)>& fill);

}  // namespace popup
