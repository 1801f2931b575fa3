#pragma once
// The hub: the one object the host creates. It binds the host's services, runs the notifiers, watches
// the product state and gates popups while the user must not be disturbed.

#include <cstdint>
#include <memory>
#include <string>

#include "common/plugin_holder.h"
#include "host/event_queue.h"
#include "host/popup_controller.h"
#include "host/popup_result_sink.h"
#include "host/product_info.h"
#include "host/product_state.h"
#include "hub/ibrenwick.h"
#include "hub/notifications.h"
#include "hub/notifier_list.h"
#include "hub/popup_gate.h"
#include "hub/string_table.h"

class CBrenwick final : public IBrenwick, public INotificationsInternal, public IProductStateEvents {
 public:
  // Only sets fields up: the host initialises the hub through Init and Start.
  CBrenwick();
  explicit CBrenwick(hub::NotifierMaker make_notifiers);
  ~CBrenwick();

  // IQvBaseInterface / IServPlugin / IBrenwick
  void* QueryInterface(const qv::Guid& iid) override;
  uint32_t Init(IServMain* serv_main) override;
  uint32_t UnInit() override;
  uint32_t Start() override;
  uint32_t Stop() override;
  void Destroy() override;
  uint32_t _CreatePlugins() override;

  // INotificationsInternal
  popup::PopupController* GetPopupController() override;
  uint32_t ShowNotification(popup::Handle* handle, uint32_t mode) override;
  uint32_t ReportPopupResult(uint32_t notifier_code, uint32_t popup_code, const uint32_t* result) override;
  IServPlugin* GetElevatedOperationsClient() override;
  IProductInfoUI* GetProductInfo() override;
  std::u16string LoadString(uint32_t id) override;
  bool SaveRegKey(const RegValueRecord* record) override;
  bool SaveRegKeyAsync(const RegValueRecord* record) override;

  // IProductStateEvents
  void OnStateChanged(const ProductState* state, const char16_t* application_name) override;
  void OnSettingsChanged(const ProductSettings* settings) override;
  void OnGetSettingsResponse(const ProductSettings* settings) override;
  void OnReservedEvent3() override {}
  void OnFullScreenModeChanged(uint32_t full_screen) override;
  void OnReservedEvent5() override {}
  void OnReservedEvent6() override {}
  void OnReservedEvent7() override {}

 private:

  // The bodies of the host's calls, which run them guarded.
  uint32_t DoInit(IServMain* serv_main);
  uint32_t DoStart();
  uint32_t DoStop();
  uint32_t DoUnInit();
  uint32_t InitKarmaNotifier();
  // Saves `record` through the elevated operations' registry interface, traced and logged as `function`.
  bool SaveThroughRegistryOperations(const char16_t* function, const RegValueRecord* record,
                                     bool (IRegistryOperations::*save)(const RegValueRecord*));
  void DestroyExecutor();

  // Where the host's calls have brought the hub. The host makes them one at a time; calls out of
  // order are answered without touching what the hub holds.
  enum class Phase { kCreated, kInitialised, kStarted, kStopped };

  hub::NotifierMaker make_notifiers_;
  Phase phase_ = Phase::kCreated;

  IServMain* serv_main_ = nullptr;
  IComponentManager* component_manager_ = nullptr;
  // In construction order, which is the order they are started and stopped in.
  hub::NotifierList notifiers_;
  hub::StringTable strings_;
  qv::framework::plugin_holder<IServPlugin> elevated_operations_;
  qv::framework::plugin_holder<IProductStateControllerClient> product_state_;
  bool observing_product_state_ = false;
  qv::framework::plugin_holder<popup::PopupController> popup_controller_;
  qv::framework::plugin_holder<IProductInfoUI> product_info_;
  IEventQueue* event_queue_ = nullptr;
  // Popup results go to the "eceventsclient" plug-in's sink; without a sink they are not reported.
  qv::framework::plugin_holder<IQvBaseInterface> karma_client_;
  IEcEventSink* karma_sink_ = nullptr;
  hub::PopupGate gate_;
};
