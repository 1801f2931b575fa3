#pragma once
// The popup controller ("DialogQueue"). It registers popup types, makes reference-counted handles,
// records every page call, shows and closes popups, and lets a test or a scenario act as the user on
// a popup on screen. It calls the product's handlers on its callback lane (its own thread with the
// real driver, the acting thread with the manual driver); callbacks the product's own calls cause
// (OnShow, OnEndNotification after a Close or a group's destruction) are posted, never run inside
// the product's call.
//
// References: MakeUnique answers a handle holding the caller's reference; while a popup is on screen
// the controller holds one more. When the last goes, each distinct handler is Released once (and a
// dialog's controller, once its DoModal has returned).
// Expiry: a popup with a time-out expires that many seconds (agent time) after it was shown, or after
// the mouse left it; never while the mouse is over it. A dialog with a display time gets OnExpired on
// its dialog controller that long after its DoModal started.
// Dialogs run DoModal on the controller's dialog thread (a real thread under both drivers), one at a
// time, in show order.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/popup_controller.h"

namespace agent {

class CallbackLane;
class Scheduler;
class ThreadLane;
class Timeline;
struct PopupRecord;
class PopupGroup;

// The state of a handle made but not yet shown (the product tests only for visible and closed).
inline constexpr uint32_t kHandleStateCreated = 1;

// Acts on the last popup shown.
inline constexpr size_t kLastShown = static_cast<size_t>(-1);

struct PopupButton {
  uint32_t number = 0;
  std::u16string caption;
  bool is_default = false;
};

struct PopupPageView {
  popup::PopupType type = 0;
  popup::PopupType compact = 0;  // the type pair, when set
  popup::PopupType details = 0;
  std::u16string title;
  std::u16string text;
  std::u16string caption;
  std::u16string icon;
  std::u16string link_caption;
  std::vector<PopupButton> buttons;
  std::optional<uint32_t> timeout_s;
  bool has_handler = false;
  // Every builder call, in order, e.g. u"SetTitle(\"Threat blocked\")".
  std::vector<std::u16string> calls;
};

struct PopupView {
  size_t id = 0;                      // creation order, from 1
  std::optional<size_t> shown_index;  // show order, from 0; none when never shown
  popup::PopupType type = 0;          // the type given to MakeUnique
  bool dialog = false;
  uint32_t state = kHandleStateCreated;
  uint32_t references = 0;  // the product's references (the controller's own not counted)
  bool on_screen = false;
  bool mouse_over = false;
  std::optional<uint32_t> display_time_s;
  std::u16string closed_reason;      // empty while not closed
  std::vector<PopupPageView> pages;  // in order of first use
  // The page of the handle's own type, or null.
  const PopupPageView* OwnPage() const;
};

class PopupController final : public popup::PopupController {
 public:
  PopupController(Scheduler& scheduler, Timeline& timeline, std::unique_ptr<CallbackLane> lane);
  ~PopupController();
  PopupController(const PopupController&) = delete;
  PopupController& operator=(const PopupController&) = delete;

  // --- Inspection ---
  std::vector<PopupView> Popups() const;  // creation order
  // The popup shown `shown`-th (from 0; kLastShown for the last one), or none.
  std::optional<PopupView> Shown(size_t shown) const;
  size_t ShownCount() const;
  size_t VisibleCount() const;
  size_t GroupCount() const;  // groups not destroyed

  // --- Acting as the user on a popup on screen ---
  // Each answers the handler's result, or none when the popup is not on screen or is being closed by
  // the product. A popup without a handler answers 0 and still reacts. Clicks and expiry take the
  // popup off screen afterwards.
  std::optional<int> ClickButton(size_t shown, uint32_t button);
  std::optional<int> ClickLink(size_t shown);
  std::optional<int> ClickClose(size_t shown);
  // Forced expiry, also while the mouse is over it. For a dialog: DialogController::OnExpired (0).
  std::optional<int> Expire(size_t shown);
  std::optional<int> MouseEnter(size_t shown);
  std::optional<int> MouseLeave(size_t shown);
  // Dialogs: asks the dialog to close (DialogController::Close) and waits for its DoModal to return.
  bool CloseDialog(size_t shown, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the dialog's DoModal has returned; false on time-out or when it is not a dialog shown.
  bool WaitForDialog(size_t shown, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // --- Failure injection ---
  // MakeUnique and MakeDialogUnique answer null while set.
  void RefuseMakeUnique(bool refuse);

  // Runs (manual) or waits for (real) every callback posted so far.
  void Flush();
  // Takes popups still on screen down without calling the product's handlers, asks dialogs still
  // running to close and waits for them, and runs the pending releases. Answers the leaks: handle
  // references not released, handle groups not destroyed.
  std::vector<std::u16string> Shutdown();

  // --- popup::PopupController ---
  popup::PopupType RegisterPopupType() override;
  void UnregisterPopupType(popup::PopupType type) override;
  popup::Handle* MakeDialogUnique(popup::PopupType type, popup::DialogController* dialog) override;
  popup::Handle* MakeUnique(popup::PopupType type) override;
  void AddRef(popup::Handle* handle) override;
  void Release(popup::Handle* handle) override;
  popup::HandleGroup* CreateHandleGroup() override;
  void DestroyHandleGroup(popup::HandleGroup* group) override;
  void Show(popup::Handle* handle, uint32_t value) override;
  void BeforeClose(popup::Handle* handle) override;
  void AfterClose(popup::Handle* handle) override;
  void Close(popup::Handle* handle) override;

 private:
  friend class PopupHandleImpl;
  friend class PopupPage;
  friend class PopupGroup;

  using Callback = std::function<int(popup::EventHandler&)>;
  // Changes the popup's state (under the lock) before its handler is called.
  using Prepare = std::function<void(PopupRecord&)>;

  popup::Handle* Make(popup::PopupType type, popup::DialogController* dialog);
  PopupRecord* FindLocked(popup::Handle* handle, const char16_t* operation);
  PopupRecord* ShownLocked(size_t shown) const;
  // On the lane: records `action`, calls the handler and, when `take_down` names a reason, takes
  // the popup off screen. None when the popup is not on screen or the product is closing it.
  std::optional<int> Act(size_t shown, std::u16string action, const Callback& callback, std::u16string take_down,
                         const Prepare& prepare = nullptr);
  std::optional<int> Perform(PopupRecord& record, std::u16string action, const Callback& callback,
                             std::u16string take_down, const Prepare& prepare = nullptr);
  // Calls the handler of the record's own page (0 without one); none while the product closes it.
  std::optional<int> CallHandler(PopupRecord& record, const Callback& callback);
  // Closed state, no expiry; the caller then runs EndOnLane on the lane. False when not on screen.
  bool TakeDownLocked(PopupRecord& record, std::u16string reason);
  // OnEndNotification (unless told not to), then the controller gives back its own reference.
  void EndOnLane(PopupRecord& record, bool notify_product);
  void DropReferenceLocked(PopupRecord& record);
  void CloseLocked(PopupRecord& record, std::u16string reason);
  void StartExpiryLocked(PopupRecord& record, uint32_t seconds);
  void RunDialog(PopupRecord& record);
  void SetHandler(PopupRecord& record, popup::PopupType page_type, popup::EventHandler* handler);
  void Fault(std::u16string text);
  std::u16string Describe(const PopupRecord& record) const;

  Scheduler& scheduler_;
  Timeline& timeline_;
  std::unique_ptr<CallbackLane> lane_;
  std::unique_ptr<ThreadLane> dialog_thread_;

  // Guards every record, group and counter below. Never held while calling into the product.
  mutable std::mutex mutex_;
  std::condition_variable changed_;                    // a callback finished, a dialog returned
  std::vector<std::unique_ptr<PopupRecord>> records_;  // kept until destruction, for inspection
  std::map<const popup::Handle*, PopupRecord*> by_handle_;
  std::vector<PopupRecord*> shown_;
  std::vector<std::unique_ptr<PopupGroup>> groups_;
  popup::PopupType next_type_ = 1;
  std::vector<popup::PopupType> registered_types_;
  bool refuse_make_ = false;
  bool shutting_down_ = false;
};

}  // namespace agent
