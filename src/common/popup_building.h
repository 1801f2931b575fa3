#pragma once
// What every notifier needs to make popups: its registered popup types, its handle group, and the one
// build-and-show sequence of a toast: make a handle, fill its pages from their table
// (common/popup_table.h), add it to the group, show it on the popup's route, and give back the
// notifier's reference unless the notifier keeps the popup.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "common/popup_handle_holder.h"
#include "common/popup_table.h"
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
  // Unregisters them in the order of `indexes`, which names each type once.
  void reset(const std::array<size_t, N>& indexes) {
    if (controller_ == nullptr) return;
    for (const size_t index : indexes) controller_->UnregisterPopupType(types_[index]);
    controller_ = nullptr;
  }

  PopupType operator[](size_t index) const { return types_[index]; }
  std::span<const PopupType> all() const { return types_; }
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
  // After it returns, no callback of the group's popups runs but their end notifications and releases.
  void reset();

  HandleGroup* get() const { return group_; }
  explicit operator bool() const { return group_ != nullptr; }

 private:
  PopupController* controller_ = nullptr;
  HandleGroup* group_ = nullptr;
};

// The longest text a page shows. Translations and the values that come with events are untrusted; a
// longer text is cut and the cut logged.
inline constexpr size_t kMaxTextLength = 32768;

// Where a notifier's popups go: its hub, the types its tables name by index, its handle group (or
// none), and the name failures while filling are logged under.
struct Target {
  INotificationsInternal& hub;
  std::span<const PopupType> types;
  HandleGroup* group = nullptr;
  const char16_t* function = u"popup::BuildAndShow";
};

// What became of a popup. kRefused: the controller made no handle, nothing was filled or shown and
// nothing was logged (the notifier logs what its description asks for). The others are the hub's
// ShowResult (the direct route always shows).
enum class Outcome : uint32_t {
  kPostponed = kShowPostponed,
  kDiscarded = kShowDiscarded,
  kShown = kShowShown,
  kRefused = 0xFFFFFFFF,
};

struct Shown {
  Outcome outcome = Outcome::kRefused;
  // The notifier's own reference; given back when this goes, unless the notifier keeps it.
  handle_holder handle;
};

// Makes the handler a page carries, for the page's popup code (Page::handler). The controller owns
// what it answers; null sets no handler.
using HandlerMaker = std::function<EventHandler*(const Page& page)>;

// Builds and shows `popup` with `values` (what its texts put in, by index). A failure while filling a
// page (an allocation) is logged with its text under target.function and the page stays as it is;
// the popup is still shown.
Shown BuildAndShow(const Target& target, const Popup& popup, std::initializer_list<std::u16string_view> values,
                   const HandlerMaker& make_handler);

}  // namespace popup
