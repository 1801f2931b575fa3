#pragma once
// The popup controller ("DialogQueue"). It registers popup types, makes reference-counted handles,
// records every page call, shows and closes popups, and lets a test or a scenario act as the user on
// a popup on screen. It calls the product's handlers on its callback lane (its own thread with the
// real driver, the acting thread with the manual driver); callbacks the product's own calls cause
// (OnShow, OnEndNotification after a Close or a group's destruction) are posted, never run inside
// the product's call.
//
// Popups are named by number, as the timeline names them ("popup #3"): the order they were made in,
// from 1.
// References: MakeUnique answers a handle holding the caller's reference; while a popup is on screen
// the controller holds one more. When the last goes, each distinct handler is Released once (and a
// dialog's controller, once its DoModal has returned).
// Expiry: a popup with a time-out expires that many seconds (agent time) after it was shown, or after
// the mouse left it; never while the mouse is over it. A dialog with a display time gets OnExpired on
// its dialog controller that long after its DoModal started.
// Dialogs run DoModal on the controller's dialog thread (a real thread under both drivers), one at a
// time, in show order.
// Waits (the contract of host/popup_controller.h): BeforeClose and DestroyHandleGroup return once no
// callback of the popups concerned runs on another thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/mutex.h"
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

// A popup's number ("#N", from 1), or the popup shown last.
struct PopupNumber {
  size_t value = 0;
  friend bool operator==(const PopupNumber&, const PopupNumber&) = default;
};
inline constexpr PopupNumber kLastShown{0};

struct PopupButton {
  uint32_t number = 0;
  std::u16string caption;
  bool is_default = false;
};

struct PopupPageView {
  popup::PopupType type = 0;
  popup::PopupType compact = 0;  // the last type pair set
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
  size_t number = 0;                  // creation order, from 1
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
  // The popups kept (all, unless a history limit is set), in creation order.
  std::vector<PopupView> Popups() const EXCLUDES(mutex_);
  std::optional<PopupView> Find(PopupNumber number) const EXCLUDES(mutex_);
  // The popup shown `shown`-th (from 0), or none.
  std::optional<PopupView> Shown(size_t shown) const EXCLUDES(mutex_);
  std::optional<PopupView> Shown(PopupNumber number) const { return Find(number); }
  size_t ShownCount() const EXCLUDES(mutex_);
  size_t VisibleCount() const EXCLUDES(mutex_);
  size_t GroupCount() const EXCLUDES(mutex_);  // groups not destroyed
  size_t RegisteredTypeCount() const EXCLUDES(mutex_);  // popup types not unregistered
  // Keeps at most `popups` popups that are over (off screen, released) for inspection; the rest are
  // forgotten, so that a long run's memory stays flat. All are kept by default.
  void SetHistoryLimit(size_t popups) EXCLUDES(mutex_);

  // --- Acting as the user on a popup on screen ---
  // Each answers the handler's result, or none when the popup is not on screen or is being closed by
  // the product. A popup without a handler answers 0 and still reacts. Clicks and expiry take the
  // popup off screen afterwards.
  std::optional<int> ClickButton(PopupNumber popup, uint32_t button);
  std::optional<int> ClickLink(PopupNumber popup);
  std::optional<int> ClickClose(PopupNumber popup);
  // Forced expiry, also while the mouse is over it. For a dialog: DialogController::OnExpired (0).
  std::optional<int> Expire(PopupNumber popup);
  std::optional<int> MouseEnter(PopupNumber popup);
  std::optional<int> MouseLeave(PopupNumber popup);
  // Dialogs: asks the dialog to close (DialogController::Close) and waits for its DoModal to return.
  bool CloseDialog(PopupNumber popup, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the dialog's DoModal has returned; false on time-out or when it is not a dialog shown.
  bool WaitForDialog(PopupNumber popup, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // --- Failure injection ---
  // MakeUnique and MakeDialogUnique answer null while set.
  void RefuseMakeUnique(bool refuse) EXCLUDES(mutex_);
  // CreateHandleGroup answers null while set.
  void RefuseHandleGroups(bool refuse) EXCLUDES(mutex_);

  // Runs (manual) or waits for (real) every callback posted so far.
  void Flush();
  // Takes popups still on screen down without calling the product's handlers, asks dialogs still
  // running to close and waits for them, and runs the pending releases. Answers the leaks: handle
  // references not released, handle groups not destroyed.
  std::vector<std::u16string> Shutdown() EXCLUDES(mutex_);

  // --- popup::PopupController ---
  popup::PopupType RegisterPopupType() override EXCLUDES(mutex_);
  void UnregisterPopupType(popup::PopupType type) override EXCLUDES(mutex_);
  popup::Handle* MakeDialogUnique(popup::PopupType type, popup::DialogController* dialog) override EXCLUDES(mutex_);
  popup::Handle* MakeUnique(popup::PopupType type) override EXCLUDES(mutex_);
  void AddRef(popup::Handle* handle) override EXCLUDES(mutex_);
  void Release(popup::Handle* handle) override EXCLUDES(mutex_);
  popup::HandleGroup* CreateHandleGroup() override EXCLUDES(mutex_);
  void DestroyHandleGroup(popup::HandleGroup* group) override EXCLUDES(mutex_);
  void Show(popup::Handle* handle, uint32_t value) override EXCLUDES(mutex_);
  void BeforeClose(popup::Handle* handle) override EXCLUDES(mutex_);
  void AfterClose(popup::Handle* handle) override EXCLUDES(mutex_);
  void Close(popup::Handle* handle) override EXCLUDES(mutex_);

 private:
  friend class PopupHandleImpl;
  friend class PopupPage;
  friend class PopupGroup;

  using Record = std::shared_ptr<PopupRecord>;
  using Callback = std::function<int(popup::EventHandler&)>;
  // Changes the popup's state (under the lock) before its handler is called.
  using Prepare = std::function<void(PopupRecord&)>;

  popup::Handle* Make(popup::PopupType type, popup::DialogController* dialog) EXCLUDES(mutex_);
  PopupRecord* FindLocked(popup::Handle* handle, const char16_t* operation) REQUIRES(mutex_);
  Record FindLocked(PopupNumber number) const REQUIRES(mutex_);
  // On the lane: records `action`, calls the handler and, when `take_down` names a reason, takes
  // the popup off screen. None when the popup is not on screen or the product is closing it.
  std::optional<int> Act(PopupNumber popup, std::u16string action, const Callback& callback, std::u16string take_down,
                         const Prepare& prepare = nullptr) EXCLUDES(mutex_);
  std::optional<int> Perform(const Record& record, std::u16string action, const Callback& callback,
                             std::u16string take_down, const Prepare& prepare = nullptr) EXCLUDES(mutex_);
  // Calls the handler of the record's own page (0 without one); none while the product closes it.
  std::optional<int> CallHandler(PopupRecord& record, const Callback& callback) EXCLUDES(mutex_);
  // Closed state, no expiry; the caller then runs EndOnLane on the lane. False when not on screen.
  bool TakeDownLocked(PopupRecord& record, std::u16string reason) REQUIRES(mutex_);
  // OnEndNotification (unless told not to), then the controller gives back its own reference.
  void EndOnLane(const Record& record, bool notify_product) EXCLUDES(mutex_);
  void DropReferenceLocked(PopupRecord& record) REQUIRES(mutex_);
  void CloseLocked(PopupRecord& record, std::u16string reason) REQUIRES(mutex_);
  void StartExpiryLocked(PopupRecord& record, uint32_t seconds) REQUIRES(mutex_);
  void RunDialog(const Record& record) EXCLUDES(mutex_);
  void SetHandler(PopupRecord& record, popup::PopupType page_type, popup::EventHandler* handler) EXCLUDES(mutex_);
  // Waits until no callback of `records` runs on another thread.
  void WaitForCallbacksLocked(common::MutexLock& lock, const std::vector<PopupRecord*>& records) REQUIRES(mutex_);
  // Once a popup is over, it is kept for inspection within the history limit only.
  void NoteIfOverLocked(PopupRecord& record) REQUIRES(mutex_);
  void ForgetOldLocked() REQUIRES(mutex_);
  void Fault(std::u16string text);
  std::u16string Describe(const PopupRecord& record) const REQUIRES(mutex_);

  Scheduler& scheduler_;
  Timeline& timeline_;
  std::unique_ptr<CallbackLane> lane_;
  std::unique_ptr<ThreadLane> dialog_thread_;

  // Guards the controller's fields and every field of its records, pages and groups. Never held
  // while calling into the product.
  mutable common::Mutex mutex_;
  common::CondVar changed_;                              // a callback finished, a dialog returned
  std::map<size_t, Record> records_ GUARDED_BY(mutex_);  // by number
  std::map<const popup::Handle*, PopupRecord*> by_handle_ GUARDED_BY(mutex_);
  std::deque<size_t> over_ GUARDED_BY(mutex_);  // numbers of the popups that are over, oldest first
  size_t history_limit_ GUARDED_BY(mutex_) = std::numeric_limits<size_t>::max();
  size_t next_number_ GUARDED_BY(mutex_) = 1;
  size_t shown_count_ GUARDED_BY(mutex_) = 0;
  size_t last_shown_ GUARDED_BY(mutex_) = 0;  // its number
  std::vector<std::unique_ptr<PopupGroup>> groups_ GUARDED_BY(mutex_);
  popup::PopupType next_type_ GUARDED_BY(mutex_) = 1;
  std::vector<popup::PopupType> registered_types_ GUARDED_BY(mutex_);
  bool refuse_make_ GUARDED_BY(mutex_) = false;
  bool refuse_groups_ GUARDED_BY(mutex_) = false;
  bool shutting_down_ GUARDED_BY(mutex_) = false;
};

}  // namespace agent
