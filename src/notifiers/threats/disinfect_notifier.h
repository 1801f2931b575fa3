#pragma once
// Keeps one popup on screen while the suite disinfects items, and closes it once every disinfection
// that was started has ended, the popup has been visible for at least kMinDisplayMs and the mouse is
// not over it. Starts and ends come from the behavioural detection adapter and the real-time
// scanner's peer.

#include <atomic>
#include <cstdint>
#include <span>

#include "common/mutex.h"
#include "common/popup_building.h"
#include "common/popup_handle_holder.h"
#include "common/popup_handler_base.h"
#include "common/subscribed_plugin.h"
#include "common/timer_holder.h"
#include "components/fyr_adapter.h"
#include "components/vshield_peer.h"
#include "host/event_queue.h"
#include "hub/notifications.h"

// What the disinfection popup tells its notifier. Called on the popup controller's threads.
class DisinfectPopupObserver {
 public:
  virtual void OnShow() = 0;
  virtual int OnMouseEnter() = 0;
  virtual int OnMouseLeave() = 0;
  virtual int OnCloseClicked() = 0;

 protected:
  ~DisinfectPopupObserver() = default;
};

// One handler serves every disinfection popup. The notifier owns it while it runs; the popup
// controller may still call it for popups it has not let go of when the notifier stops, so the handler
// outlives the notifier's ownership until the last popup carrying it is released, and from the moment
// the notifier lets go it no longer calls the notifier.
class DisinfectPopupHandler final : public PopupHandlerBase {
 public:
  static constexpr uint32_t kNotifierCode = 1;
  static constexpr uint32_t kPopupCode = 54;

  DisinfectPopupHandler(INotificationsInternal* internal, DisinfectPopupObserver* observer)
      : PopupHandlerBase(internal, kNotifierCode, kPopupCode), observer_(observer) {}

  // One more popup carries the handler; the controller gives it back through Release, once per popup.
  void Attach() EXCLUDES(count_lock_);
  // The notifier lets go: waits for observer calls in flight, makes no more, and ends the handler once
  // no popup carries it.
  void Orphan() EXCLUDES(observer_lock_, count_lock_);

  void Release() override EXCLUDES(count_lock_);
  void OnShow() override EXCLUDES(observer_lock_);
  int OnMouseEnter() override EXCLUDES(observer_lock_);
  int OnMouseLeave() override EXCLUDES(observer_lock_);
  int OnCloseClicked() override EXCLUDES(observer_lock_);

 private:
  ~DisinfectPopupHandler() override = default;
  // The notifier let go and no popup carries the handler: it may end.
  bool UnusedLocked() const REQUIRES(count_lock_) { return orphaned_ && attached_ == 0; }
  // Calls the observer unless the notifier let go; answers `fallback` then.
  int Notify(int (DisinfectPopupObserver::*call)(), int fallback) EXCLUDES(observer_lock_);

  common::SharedMutex observer_lock_;  // shared during observer calls; Orphan takes it exclusively
  DisinfectPopupObserver* observer_ GUARDED_BY(observer_lock_);
  common::Mutex count_lock_;
  uint32_t attached_ GUARDED_BY(count_lock_) = 0;
  bool orphaned_ GUARDED_BY(count_lock_) = false;
};

class DisinfectNotifier final : public INotificationsPlg, public IFyrEvents, public DisinfectPopupObserver {
 public:
  static constexpr uint64_t kMinDisplayMs = 3000;
  // The popup types the notifier registers, in order: the behavioural detection's start and details
  // layouts, the real-time scan's start and details layouts.
  enum PopupType : popup::TypeIndex { kFyrStart, kFyrDetails, kRealTimeStart, kRealTimeDetails, kTypeCount };

  DisinfectNotifier() = default;
  ~DisinfectNotifier() override;

  // Every popup the notifier shows (what its strings are checked against).
  static std::span<const popup::Popup> Popups();

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;
  // Withdraws the current popup, if any.
  virtual void CloseCurrentPopup() EXCLUDES(sequence_lock_, items_lock_, timer_lock_);

  // IFyrEvents, on the adapter's threads.
  void OnReservedEvent0() override {}
  void OnReservedEvent1() override {}
  void OnFyrDetection(const IFyrDetectionEvent* event) override;
  void OnReservedEvent3() override {}

  // DisinfectPopupObserver, on the popup controller's threads.
  void OnShow() override;
  int OnMouseEnter() override;
  int OnMouseLeave() override;
  int OnCloseClicked() override;

 private:
  static void OnVShieldDisinfectEvent(uint32_t code, void* context);

  void OnStartDisinfection(PopupType type) EXCLUDES(sequence_lock_, items_lock_, timer_lock_);
  void OnEndDisinfection() EXCLUDES(sequence_lock_, items_lock_, timer_lock_);
  // Shows a popup of `type`; a popup it replaces goes to `replaced` for the caller to close.
  bool ShowPopup(PopupType type, popup::handle_holder& replaced) REQUIRES(items_lock_);
  void TimerProc() EXCLUDES(items_lock_);
  // False when the event queue refused the timer (logged).
  bool StartCloseTimer(uint32_t due_ms) EXCLUDES(items_lock_, timer_lock_);
  void TraceCounters(const char16_t* function) const REQUIRES(items_lock_);
  // Takes the current popup away from the notifier, for the caller to close once it holds no lock.
  popup::handle_holder TakeCurrentPopup() REQUIRES(items_lock_);
  // Withdraws `popup`: reports it expired when still on screen, then the controller's before-close,
  // the handle's close, the after-close and the release. Waits for the popup's callbacks in flight,
  // so the caller holds no lock a callback or a timer takes.
  void ClosePopup(popup::handle_holder closing) EXCLUDES(sequence_lock_, items_lock_, timer_lock_);

  // Set by Init; UnInit clears them once no component event, popup callback or timer run can come.
  IEventQueue* event_queue_ = nullptr;
  INotificationsInternal* internal_ = nullptr;
  qv::framework::subscribed_plugin<IFyrAdapterClient> fyr_adapter_;
  qv::framework::subscribed_plugin<IVShieldCommPeer> vshield_peer_;
  popup::registered_types<kTypeCount> types_;

  // Lock order: sequence_lock_ before items_lock_; timer_lock_ alone or after items_lock_ is released.
  // No thread waits (a popup close, a timer wait) while holding any of them.
  common::Mutex sequence_lock_ ACQUIRED_BEFORE(items_lock_, timer_lock_);  // a start and an end never interleave
  common::Mutex items_lock_;
  common::Mutex timer_lock_;

  popup::handle_holder current_popup_ GUARDED_BY(items_lock_);
  uint32_t items_count_ GUARDED_BY(items_lock_) = 0;  // disinfections started and not yet ended
  std::atomic<uint64_t> shown_at_ms_{0};              // tick count of the last show; 0 until the first
  std::atomic<uint32_t> mouse_inside_{0};
  qv::framework::restartable_timer close_timer_ GUARDED_BY(timer_lock_);
  DisinfectPopupHandler* handler_ = nullptr;  // see DisinfectPopupHandler for its lifetime
};
