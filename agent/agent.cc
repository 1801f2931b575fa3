/*
 * Builds the substitute agent and drives it. The constructor creates the clock, timeline, host
 * environment, scheduler and services in dependency order. It registers the standard plug-ins with
 * the component manager and writes default product information both to the product-info plug-in
 * and to the host's file. `RunUntilIdle` and `AdvanceTo` drive the scheduler and then settle the
 * component fakes and online banking. `LoadProduct` records each library it loads. `Shutdown`
 * stops the scheduler, gathers leak lines from every service and from each library with live
 * objects, then caches the report so repeated calls answer the first one.
 */
#include "agent/agent.h"

#include <nlohmann/json.hpp>

#include "agent/callback_lane.h"
#include "agent/clock_source.h"
#include "agent/loaded_library.h"
#include "agent/manual_scheduler.h"
#include "agent/text.h"
#include "agent/thread_pool_scheduler.h"
#include "platform/module.h"

namespace agent {
namespace {

// Size of the worker pool used in `kRealTime` and `kRealThreads`.
constexpr int kWorkerThreads = 2;

// The product's texts as the suite would install them; the product's folder is the folder the agent
// and the product were installed to. Text 44 is the product's identifier.
std::string DefaultProductInfo() {
  uint32_t error = 0;
  std::u16string folder = platform::ThisModulePath(&error);
  // Keeps the path up to and including its last separator: "C:\a\agent.dll" becomes "C:\a\". If
  // there is no separator, `npos + 1` wraps to 0 and the folder becomes empty.
  folder.resize(folder.rfind(platform::kPathSeparator) + 1);
  // Texts 400 and 422 both get the agent's folder, converted to UTF-8 for the JSON document.
  nlohmann::json document = {{"texts",
                              {{{"id", 2}, {"section", "BASE"}, {"text", "Brenwick Security"}},
                               {{"id", 400}, {"section", "Desktop"}, {"text", ToUtf8(folder)}},
                               {{"id", 422}, {"section", "Desktop"}, {"text", ToUtf8(folder)}},
                               {{"id", 44}, {"section", "Desktop"}, {"text", "com.quenvale.desktop"}}}},
                             {"placeholders", {{"ProductName", "Brenwick Security"}}}};
  return document.dump();
}

// Overrides whatever `manual` flag the caller put in `options.clock`: it is true for `kManual` and
// `kRealThreads` and false only for `kRealTime`.
ClockOptions ClockFor(const AgentOptions& options) {
  ClockOptions clock = options.clock;
  clock.manual = options.mode != Mode::kRealTime;
  return clock;
}

}  // namespace

Agent::Agent(Mode mode) : Agent(AgentOptions{mode, {}}) {}

// The members are created in the body in dependency order: each later object takes references to
// earlier ones, so reordering these lines would pass references to objects not yet made.
Agent::Agent(const AgentOptions& options) : mode_(options.mode), clock_(std::make_unique<Clock>(ClockFor(options))) {
  const bool manual = mode_ == Mode::kManual;
  // The installation object is held for the agent's lifetime, so the manual clock stays the
  // process's clock source until the agent is destroyed.
  if (clock_->manual()) clock_installation_ = std::make_unique<ClockSourceInstallation>(clock_->source());
  timeline_ = std::make_unique<Timeline>(*clock_);
  host_environment_ = std::make_unique<HostEnvironment>(*timeline_);
  // `manual` is true only for `kManual`. `kRealThreads` takes the thread pool here, even though
  // its clock is manual.
  if (manual) {
    scheduler_ = std::make_unique<ManualScheduler>(*clock_);
  } else {
    scheduler_ = std::make_unique<ThreadPoolScheduler>(*clock_, kWorkerThreads);
  }
  components_ = std::make_unique<ComponentManager>(*timeline_);
  event_queue_ = std::make_unique<EventQueue>(*scheduler_, *timeline_, manual);
  service_host_ = std::make_unique<ServiceHost>(*components_, *event_queue_);
  std::unique_ptr<CallbackLane> lane;
  // The callback lane follows the same split: in `kManual`, popup callbacks run through the manual
  // scheduler; otherwise they run on a thread lane.
  if (manual) {
    lane = std::make_unique<ManualLane>(*scheduler_);
  } else {
    lane = std::make_unique<ThreadLane>();
  }
  popups_ = std::make_unique<PopupController>(*scheduler_, *timeline_, std::move(lane));
  product_state_ = std::make_unique<ProductStateController>(*scheduler_, *timeline_);
  product_info_ = std::make_unique<ProductInfo>();
  elevated_ = std::make_unique<ElevatedOperations>(*timeline_);
  popup_results_ = std::make_unique<PopupResultSink>(*timeline_);

  // Each iid is registered with the matching `static_cast`, so a lookup answers the pointer to the
  // right base subobject of the same object.
  auto* info = static_cast<IProductInfoUI*>(product_info_.get());
  components_->Register(kPopupControllerName,
                        {{popup::PopupController::iid, static_cast<popup::PopupController*>(popups_.get())}});
  components_->Register(kProductInfoName, {{IProductInfoUI::iid, info},
                                           {IServPlugin::iid, static_cast<IServPlugin*>(info)},
                                           {IQvBaseInterface::iid, static_cast<IQvBaseInterface*>(info)}});
  components_->Register(kElevatedOperationsName, {{IServPlugin::iid, static_cast<IServPlugin*>(elevated_.get())}});
  components_->Register(kProductStateName, {{IProductStateControllerClient::iid,
                                             static_cast<IProductStateControllerClient*>(product_state_.get())}});
  components_->Register(kPopupResultSinkName, {{kEcEventsClientIid, static_cast<IServPlugin*>(popup_results_.get())}});
  // Created after the component manager and timeline, which it receives by reference.
  fakes_ = std::make_unique<ComponentFakes>(*components_, *timeline_);
  bus_ = std::make_unique<MessageBus>(*timeline_);
  // Needs the bus, so it is created after it.
  online_banking_ = std::make_unique<OnlineBankingProtection>(*bus_, *timeline_);

  // The product reads the same product information through the host and through its own library.
  const std::string product_info = DefaultProductInfo();
  product_info_->LoadJson(product_info);
  host_environment_->WriteProductInfo(product_info);
}

Agent::~Agent() { Shutdown(); }

// Updates the plug-in, then rewrites the whole host file from the plug-in's JSON, so the two
// copies read the same. Passing nullopt removes the text instead of setting it.
void Agent::SetProductText(uint32_t id, const std::u16string& section, const std::optional<std::u16string>& text) {
  if (text) {
    product_info_->SetText(id, section, *text);
  } else {
    product_info_->RemoveText(id, section);
  }
  host_environment_->WriteProductInfo(product_info_->Json());
}

void Agent::SetProductPlaceholder(const std::u16string& name, const std::optional<std::u16string>& text) {
  if (text) {
    product_info_->SetPlaceholder(name, *text);
  } else {
    product_info_->RemovePlaceholder(name);
  }
  host_environment_->WriteProductInfo(product_info_->Json());
}

// In `kManual` a single pass suffices, because everything runs on this thread. Otherwise, flushing
// the popup controller can post more work, hence the second `RunUntilIdle`.
void Agent::RunUntilIdle() {
  scheduler_->RunUntilIdle();
  if (mode_ != Mode::kManual) {
    // The popup controller's thread and the workers feed each other: settle both.
    popups_->Flush();
    scheduler_->RunUntilIdle();
  }
  // The fakes and online banking settle last, once no scheduled work is left.
  fakes_->Settle();
  online_banking_->Settle();
}

// Relative to the current agent time: at `Now()` 1000, `AdvanceBy(3000)` advances to 4000.
void Agent::AdvanceBy(int64_t ms) { AdvanceTo(Now() + ms); }

void Agent::AdvanceTo(int64_t elapsed_ms) {
  scheduler_->AdvanceTo(elapsed_ms);
  fakes_->Settle();
  online_banking_->Settle();
}

// The library is recorded even when loading fails, in which case `create` and `destroy` are not
// looked up. The returned `Product` shares the same `LoadedLibrary`.
Product Agent::LoadProduct(const std::u16string& path, const ProductOptions& options) {
  auto library = std::make_shared<LoadedLibrary>();
  library->path = path;
  // Back pointer to this agent, cleared again in `Shutdown`.
  library->agent = this;
  library->library = platform::Library::Load(path);
  if (library->library) {
    library->create = library->library.Function<QvCreateObjectFn>("QvCreateObject");
    library->destroy = library->library.Function<QvDestroyObjectFn>("QvDestroyObject");
  }
  timeline_->Append(TimelineKind::kLifecycle, u"loading " + Quoted(path));
  libraries_.push_back(library);
  return Product(*this, std::move(library), options);
}

ShutdownReport Agent::Shutdown() {
  // Answers the cached report on every call after the first; the constructor's owner and the
  // destructor may both call this.
  if (report_) return *report_;
  report_ = std::make_unique<ShutdownReport>();
  std::vector<std::u16string>& leaks = report_->leaks;

  // Nothing runs any more; then every service lets go of what the product gave it.
  scheduler_->Stop();
  // Moves the returned lines onto the end of `leaks`. The order of the calls below is the order
  // the leaks appear in the report.
  const auto append = [&leaks](std::vector<std::u16string> more) {
    leaks.insert(leaks.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  append(popups_->Shutdown());
  append(event_queue_->Shutdown());
  append(components_->Leaks());
  append(fakes_->Leaks());
  append(bus_->Leaks());
  append(product_state_->Leaks());
  for (const auto& library : libraries_) {
    // Reports each library whose created objects outnumber its destroyed ones; for example, 2
    // yields "product: 2 object(s) of …".
    if (library->live_objects > 0) {
      leaks.push_back(u"product: " + Decimal(library->live_objects) + u" object(s) of " + Quoted(library->path) +
                      u" never released (QvDestroyObject)");
    }
    // Cleared for every library, leaking or not, before the agent drops its references.
    library->agent = nullptr;
  }
  // The noun is singular only for exactly one leak: 0 or 2 give "leaks".
  timeline_->Append(TimelineKind::kNote, u"agent shut down: " + Decimal(static_cast<int64_t>(leaks.size())) +
                                             (leaks.size() == 1 ? u" leak" : u" leaks"));
  report_->faults = timeline_->Faults();
  // The agent drops its own references to the libraries; the report is kept for later calls.
  libraries_.clear();
  return *report_;
}

}  // namespace agent
