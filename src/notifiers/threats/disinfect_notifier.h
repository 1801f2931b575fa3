#pragma once
// Keeps one popup on screen while the suite disinfects items, and closes it once every disinfection
// that was started has ended, the popup has been visible for at least kMinDisplayMs and the mouse is
// not over it. Starts and ends come from the behavioural detection adapter and the real-time
// scanner's peer.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "common/plugin_holder.h"
#include "common/popup_building.h"
#include "common/popup_handle_holder.h"
#include "common/popup_handler_base.h"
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
  void Attach();
  // The notifier lets go: waits for observer calls in flight, makes no more, and ends the handler once
  // no popup carries it.
  void Orphan();

  void Release() override;
  void OnShow() override;
  int OnMouseEnter() override;
  int OnMouseLeave() override;
  int OnCloseClicked() override;

 private:
  ~DisinfectPopupHandler() override = default;
  // Destroys the handler once the notifier let go and no popup carries it; `count` holds count_lock_.
  void EndIfUnused(std::unique_lock<std::mutex>& count);
  // Calls the observer unless the notifier let go; answers `fallback` then.
  int Notify(int (DisinfectPopupObserver::*call)(), int fallback);

  std::shared_mutex observer_lock_;  // shared during observer calls; Orphan takes it exclusively
  DisinfectPopupObserver* observer_;
  std::mutex count_lock_;  // guards the two fields below
  uint32_t attached_ = 0;
  bool orphaned_ = false;
};

class DisinfectNotifier final : public INotificationsPlg, public IFyrEvents, public DisinfectPopupObserver {
 public:
  static constexpr uint64_t kMinDisplayMs = 3000;

  DisinfectNotifier() = default;
  ~DisinfectNotifier() override;

  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) override;
  uint32_t UnInit() override;
  // Withdraws the current popup, if any. Callers hold the items lock (UnInit excepted).
  virtual void CloseCurrentPopup();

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
  enum PopupTypeIndex { kFyrStart, kFyrDetails, kRealTimeStart, kRealTimeDetails, kTypeCount };

  static void OnVShieldDisinfectEvent(uint32_t code, void* context);

  void OnStartDisinfection(PopupTypeIndex type);
  void OnEndDisinfection();
  bool ShowPopup(PopupTypeIndex type);
  void FillPopup(popup::Handle& handle, PopupTypeIndex type);
  void TimerProc();
  void StartCloseTimer(uint32_t due_ms);
  void TraceCounters(const char16_t* function) const;

  IEventQueue* event_queue_ = nullptr;
  INotificationsInternal* internal_ = nullptr;
  qv::framework::plugin_holder<IFyrAdapterClient> fyr_adapter_;
  qv::framework::plugin_holder<IVShieldCommPeer> vshield_peer_;
  popup::registered_types<kTypeCount> types_;

  // Lock order: sequence_lock_ before items_lock_; timer_lock_ alone or after items_lock_ is released.
  std::mutex sequence_lock_;  // keeps a start and an end from interleaving
  std::mutex items_lock_;     // guards items_count_ and current_popup_
  std::mutex timer_lock_;     // guards close_timer_

  popup::handle_holder current_popup_;
  std::atomic<uint64_t> shown_at_ms_{0};  // tick count of the last show; 0 until the first
  std::atomic<uint32_t> mouse_inside_{0};
  uint32_t items_count_ = 0;  // disinfections started and not yet ended
  qv::framework::timer_holder close_timer_;
  DisinfectPopupHandler* handler_ = nullptr;  // see DisinfectPopupHandler for its lifetime
};
