#pragma once
// The substitute agent: a real host for the product, with every service the product asks for.
//
//   agent::Agent a(agent::Mode::kManual);
//   auto hub = a.LoadProduct(path);
//   hub.Init(); hub.Start(); ... a.AdvanceBy(3000); a.popups().ClickLink(agent::kLastShown); ...
//   hub.Stop(); hub.UnInit(); hub.Release();
//   EXPECT_THAT(a.Shutdown().leaks, IsEmpty());
//
// Modes: kManual runs on a manual clock (installed as the process's clock source) and nothing runs
// until RunUntilIdle/AdvanceBy/AdvanceTo, all on the calling thread; kRealTime runs on the real clock
// with a pool of two worker threads and a popup controller thread; kRealThreads has the real threads
// of kRealTime on the manual clock of kManual, so that races between them happen at instants a test
// chooses (AdvanceBy runs what comes due on the workers and waits until they are idle).
//
// Standard plug-ins registered with the component manager:
//   "DialogQueue"                  popup::PopupController::iid
//   "productinfo"                  IProductInfoUI::iid, IServPlugin::iid, IQvBaseInterface::iid
//   "ElevatedOperationsClient"     IServPlugin::iid (answers IRegistryOperations::iid by QueryInterface)
//   "QvProductStateCtrlClientPlg"  IProductStateControllerClient::iid
//   "eceventsclient"               kEcEventsClientIid (answers IEcEventSink::iid by QueryInterface)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/clock.h"
#include "agent/component_manager.h"
#include "agent/components/component_fakes.h"
#include "agent/elevated_operations.h"
#include "agent/event_queue.h"
#include "agent/host_environment.h"
#include "agent/message_bus.h"
#include "agent/online_banking.h"
#include "agent/popup_controller.h"
#include "agent/popup_result_sink.h"
#include "agent/product.h"
#include "agent/product_info.h"
#include "agent/product_state.h"
#include "agent/service_host.h"
#include "agent/timeline.h"

namespace agent {

class Scheduler;
class ClockSourceInstallation;
struct LoadedLibrary;

enum class Mode { kManual, kRealTime, kRealThreads };

struct AgentOptions {
  Mode mode = Mode::kManual;
  // Start date, UTC offset and start tick of the manual clock (its `manual` flag follows `mode`:
  // manual in kManual and kRealThreads).
  ClockOptions clock;
};

inline constexpr const char16_t* kPopupControllerName = u"DialogQueue";
inline constexpr const char16_t* kProductInfoName = u"productinfo";
inline constexpr const char16_t* kElevatedOperationsName = u"ElevatedOperationsClient";
inline constexpr const char16_t* kProductStateName = u"QvProductStateCtrlClientPlg";
inline constexpr const char16_t* kPopupResultSinkName = u"eceventsclient";

struct ShutdownReport {
  // One readable line per leak, naming its owner.
  std::vector<std::u16string> leaks;
  // Misuses of the host's services recorded while the agent ran (the timeline's faults).
  std::vector<std::u16string> faults;
  bool clean() const { return leaks.empty() && faults.empty(); }
};

class Agent {
 public:
  explicit Agent(Mode mode = Mode::kManual);
  explicit Agent(const AgentOptions& options);
  // Shuts down if Shutdown was not called.
  ~Agent();
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  Mode mode() const { return mode_; }
  Clock& clock() { return *clock_; }
  Timeline& timeline() { return *timeline_; }
  ServiceHost& service_host() { return *service_host_; }
  ComponentManager& components() { return *components_; }
  EventQueue& event_queue() { return *event_queue_; }
  PopupController& popups() { return *popups_; }
  ProductStateController& product_state() { return *product_state_; }
  ProductInfo& product_info() { return *product_info_; }
  ElevatedOperations& elevated_operations() { return *elevated_; }
  PopupResultSink& popup_results() { return *popup_results_; }
  // The fakes of the suite's components the notifiers watch (agent/components/component_fakes.cc).
  ComponentFakes& fakes() { return *fakes_; }
  template <class Fake>
  Fake& fake() {
    return fakes_->Get<Fake>();
  }
  // The suite's message bus, loaded before any product.
  MessageBus& bus() { return *bus_; }
  // The online-banking protection: its channel on the bus and the records the product answers with.
  OnlineBankingProtection& online_banking() { return *online_banking_; }
  // The registry database, launch log and product-information file of this agent.
  HostEnvironment& host_environment() { return *host_environment_; }

  // Manual: runs everything due now on the calling thread, including work posted meanwhile.
  // Real threads: waits until nothing is due or running and the popup controller is idle.
  // Both then let the component fakes record what they waited for (ComponentFake::Settle).
  void RunUntilIdle();
  // Manual clock only (kManual, kRealThreads): moves agent time forward, running due timers step by
  // step in due order; the fakes settle at the end.
  void AdvanceBy(int64_t ms);
  void AdvanceTo(int64_t elapsed_ms);
  // Agent time in ms since the start.
  int64_t Now() const { return clock_->ElapsedMs(); }

  // Sets (or, with none, removes) product-information text `id` of `section`, both in "productinfo"
  // and in the file the product-information library reads when the product binds it.
  void SetProductText(uint32_t id, const std::u16string& section, const std::optional<std::u16string>& text);
  // The same for the placeholder "<#name>".
  void SetProductPlaceholder(const std::u16string& name, const std::optional<std::u16string>& text);

  // Loads the library at `path` and creates its object, as the suite's agent does. Check the answer
  // with operator bool, load_error() and create_result().
  Product LoadProduct(const std::u16string& path, const ProductOptions& options = {});

  // Stops every service, drops work that has not run, unloads the product libraries and answers
  // the leak check. Idempotent (later calls answer the first report).
  ShutdownReport Shutdown();

 private:
  friend class Product;

  const Mode mode_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<ClockSourceInstallation> clock_installation_;
  std::unique_ptr<Timeline> timeline_;
  std::unique_ptr<HostEnvironment> host_environment_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ComponentManager> components_;
  std::unique_ptr<EventQueue> event_queue_;
  std::unique_ptr<ServiceHost> service_host_;
  std::unique_ptr<PopupController> popups_;
  std::unique_ptr<ProductStateController> product_state_;
  std::unique_ptr<ProductInfo> product_info_;
  std::unique_ptr<ElevatedOperations> elevated_;
  std::unique_ptr<PopupResultSink> popup_results_;
  std::unique_ptr<ComponentFakes> fakes_;
  // Outlives the product libraries: they find it loaded and use it until they are unloaded.
  std::unique_ptr<MessageBus> bus_;
  // Listens on the bus: closed before the bus goes.
  std::unique_ptr<OnlineBankingProtection> online_banking_;
  std::vector<std::shared_ptr<LoadedLibrary>> libraries_;
  std::unique_ptr<ShutdownReport> report_;
};

}  // namespace agent
