// The built product as the suite's agent runs it, in two builds of this program: one next to the
// logging library ("loaded"), one in a folder without it, driving a copy of the product that has no
// library beside it either ("absent").
//
// - Event to popup: a detection through the active threat notifier to the controller's show, in the
//   caller's thread, against the same controller calls made directly on the controller that records
//   nothing; and latencies (p50, p99, max) on real threads for a popup shown on the component's
//   thread and for one that goes through a work item (the hub's drain of a postponed popup), against
//   a bare hand-off of an event between two threads by a condition variable.
// - Start-up: the hub started and stopped with every notifier, against loading the library and
//   creating the hub without starting it; time and resident memory.
// - Tracing: a traced call against the same call untraced, with the library writing a file, loaded
//   but disabled, or absent; a log line through the binding against the library's own LogWrite.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/log_abi.h"
#include "common/logging.h"
#include "components/fyr_statistics.h"
#include "host/qv_base.h"
#include "platform/library.h"
#include "platform/memory_usage.h"
#include "platform/text.h"
#include "support/bench_host.h"
#include "support/plain_product_info.h"

namespace {

using bench::NullPopupController;
using Clock = std::chrono::steady_clock;

#ifdef BRENWICK_BENCH_WITHOUT_LOGGING
constexpr bool kWithLogging = false;
constexpr const char* kVariant = "absent";
#else
constexpr bool kWithLogging = true;
constexpr const char* kVariant = "loaded";
#endif

std::string g_product_folder;  // where the product (and, when loaded, the logging library) lies

// The product's copy without the logging library beside it: the module, its strings and the
// product-information library.
std::filesystem::path CopyProductWithoutLogging() {
  const std::filesystem::path from = bench::BinFolder();
  const std::filesystem::path to = std::filesystem::temp_directory_path() / "brenwick-bench-without-logging";
  std::filesystem::remove_all(to);
  std::filesystem::create_directories(to);
  for (const char* file : {"brenwick.so", "tiberon.so"}) std::filesystem::copy(from / file, to / file);
  std::filesystem::copy(from / "lang", to / "lang", std::filesystem::copy_options::recursive);
  return to;
}

// Keeps the sink the active threat notifier registers, so that events reach it without the agent's
// fake recording them.
class StatisticsSource final : public IFyrStatisticsClient {
 public:
  uint32_t RegisterSink(IFyrStatisticsEvents* sink) override {
    sink_.store(sink);
    return 0;
  }
  uint32_t UnregisterSink(IFyrStatisticsEvents* sink) override {
    sink_.compare_exchange_strong(sink, nullptr);
    return 0;
  }
  IFyrStatisticsEvents* sink() const { return sink_.load(); }

 private:
  std::atomic<IFyrStatisticsEvents*> sink_{nullptr};
};

// The product loaded by the agent, started, with the controller that records nothing and the plain
// product information.
class RunningProduct {
 public:
  explicit RunningProduct(agent::Mode mode) : agent_(mode) {
    bench::UseController(agent_, controller_);
    agent_.components().Register(u"productinfo", {{IProductInfoUI::iid, &product_info_},
                                                  {IServPlugin::iid, &product_info_},
                                                  {IQvBaseInterface::iid, &product_info_}});
    agent_.components().Register(kFyrStatisticsClientName, {{IFyrStatisticsClient::iid, &statistics_}});
    product_.emplace(agent_.LoadProduct(platform::Utf8ToUtf16(g_product_folder + "/brenwick.so")));
    ok_ = *product_ && product_->Init() == 0 && product_->Start() == 0;
    agent_.RunUntilIdle();
    ok_ = ok_ && statistics_.sink() != nullptr;
  }
  ~RunningProduct() {
    product_->Stop();
    product_->UnInit();
    product_->Release();
    agent_.Shutdown();
  }

  bool ok() const { return ok_; }
  agent::Agent& agent() { return agent_; }
  NullPopupController& controller() { return controller_; }
  IFyrStatisticsEvents& detections() { return *statistics_.sink(); }

 private:
  agent::Agent agent_;
  NullPopupController controller_;
  bench::PlainProductInfo product_info_;
  StatisticsSource statistics_;
  std::optional<agent::Product> product_;
  bool ok_ = false;
};

// --- Event to popup, in the caller's thread ---

void EventToPopup(benchmark::State& state) {
  RunningProduct product(agent::Mode::kManual);
  if (!product.ok()) return state.SkipWithError("the product did not start");
  IFyrStatisticsEvents& detections = product.detections();
  uint64_t event_id = 0;
  for (auto _ : state) detections.OnNewFyrStatistics(++event_id, 1, nullptr, u"C:\\Users\\user\\Downloads\\evil.exe");
  if (product.controller().live_handles() != 0) state.SkipWithError("popups were left");
}

class PlainHandler final : public popup::EventHandler {
 public:
  void Release() override { delete this; }
  int OnButtonClicked(uint32_t) override { return 0; }
  int OnLinkClicked() override { return 0; }
  int OnCloseClicked() override { return 0; }
  int OnMouseEnter() override { return 0; }
  int OnMouseLeave() override { return 0; }
  void OnShow() override {}
  int OnExpired() override { return 0; }
  void OnEndNotification() override {}
};

// The controller calls the item popup makes: two pages with handler, title, text, icon, type pair,
// link and time-out, the group, the show, the release.
void ItemPopupControllerCalls(benchmark::State& state) {
  NullPopupController controller;
  const popup::PopupType compact = controller.RegisterPopupType();
  const popup::PopupType details = controller.RegisterPopupType();
  popup::HandleGroup* group = controller.CreateHandleGroup();
  for (auto _ : state) {
    popup::Handle* handle = controller.MakeUnique(compact);
    for (popup::PopupType type : {compact, details}) {
      handle->Page(type)
          .SetEventHandler(new PlainHandler())
          .SetTitle(u"Threat blocked")
          .SetText(u"C:\\Users\\user\\Downloads\\evil.exe behaved like malware and was blocked.")
          .SetIcon(popup::kIconCritical)
          .SetTypePair(compact, details)
          .SetLinkCaption(u"View details")
          .SetTimeout(30);
    }
    group->Add(handle);
    controller.Show(handle, popup::kShowDefault);
    controller.Release(handle);
  }
  controller.DestroyHandleGroup(group);
}

// --- Latencies on real threads ---

// Waits for the controller's next show and answers when it came.
class ShowWatch {
 public:
  explicit ShowWatch(NullPopupController& controller) {
    controller.on_show = [this](popup::Handle*) {
      const std::lock_guard lock(mutex_);
      shown_at_ = Clock::now();
      shown_.notify_all();
    };
  }
  void Arm() {
    const std::lock_guard lock(mutex_);
    shown_at_.reset();
  }
  Clock::time_point Wait() {
    std::unique_lock lock(mutex_);
    shown_.wait(lock, [&] { return shown_at_.has_value(); });
    return *shown_at_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable shown_;
  std::optional<Clock::time_point> shown_at_;
};

constexpr int kSamples = 2000;

double MicrosecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

void ReportPercentiles(benchmark::State& state, std::vector<double> samples) {
  const bench::Percentiles p = bench::PercentilesOf(std::move(samples));
  state.counters["p50_us"] = p.p50_us;
  state.counters["p99_us"] = p.p99_us;
  state.counters["max_us"] = p.max_us;
}

// The detection raised on a component thread of its own; the notifier shows on it.
void LatencyOnComponentThread(benchmark::State& state) {
  RunningProduct product(agent::Mode::kRealTime);
  if (!product.ok()) return state.SkipWithError("the product did not start");
  ShowWatch watch(product.controller());
  std::vector<double> samples;
  for (auto _ : state) {
    samples.clear();
    std::thread component([&] {
      for (int i = 0; i < kSamples; ++i) {
        watch.Arm();
        const Clock::time_point raised = Clock::now();
        product.detections().OnNewFyrStatistics(i, 1, nullptr, u"evil.exe");
        samples.push_back(MicrosecondsBetween(raised, watch.Wait()));
      }
    });
    component.join();
  }
  ReportPercentiles(state, std::move(samples));
}

// A detection postponed by full-screen mode; the end of full-screen mode reaches the hub on an agent
// thread, and the hub's drain, a work item on its serial executor, shows the popup on another.
void LatencyThroughWorkItem(benchmark::State& state) {
  RunningProduct product(agent::Mode::kRealTime);
  if (!product.ok()) return state.SkipWithError("the product did not start");
  agent::Agent& agent = product.agent();
  ShowWatch watch(product.controller());
  std::vector<double> samples;
  for (auto _ : state) {
    samples.clear();
    for (int i = 0; i < kSamples; ++i) {
      agent.product_state().SetFullScreen(true);
      agent.RunUntilIdle();
      product.detections().OnNewFyrStatistics(i, 1, nullptr, u"evil.exe");
      watch.Arm();
      Clock::time_point freed;
      agent.product_state().Deliver(u"full-screen mode ends", [&](IProductStateEvents* observer) {
        freed = Clock::now();
        observer->OnFullScreenModeChanged(0);
      });
      const Clock::time_point shown = watch.Wait();
      agent.RunUntilIdle();
      samples.push_back(MicrosecondsBetween(freed, shown));
    }
  }
  ReportPercentiles(state, std::move(samples));
}

// One thread hands an event to another waiting on a condition variable.
void BareHandOff(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable signal;
  std::optional<Clock::time_point> sent;
  bool stop = false;
  std::vector<double> samples;
  std::mutex done_mutex;
  std::condition_variable done;
  bool received = false;
  std::thread receiver([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      signal.wait(lock, [&] { return stop || sent.has_value(); });
      if (stop) return;
      const Clock::time_point at = Clock::now();
      samples.push_back(MicrosecondsBetween(*sent, at));
      sent.reset();
      const std::lock_guard done_lock(done_mutex);
      received = true;
      done.notify_one();
    }
  });
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      {
        const std::lock_guard lock(mutex);
        sent = Clock::now();
      }
      signal.notify_one();
      std::unique_lock done_lock(done_mutex);
      done.wait(done_lock, [&] { return received; });
      received = false;
    }
  }
  {
    const std::lock_guard lock(mutex);
    stop = true;
  }
  signal.notify_one();
  receiver.join();
  ReportPercentiles(state, std::move(samples));
}

// --- Start-up and shut-down ---

struct LoadedModule {
  platform::Library library;
  QvCreateObjectFn create = nullptr;
  QvDestroyObjectFn destroy = nullptr;
  IServPlugin* hub = nullptr;
};

bool Load(LoadedModule& module) {
  module.library = platform::Library::Load(platform::Utf8ToUtf16(g_product_folder + "/brenwick.so"));
  module.create = module.library.Function<QvCreateObjectFn>("QvCreateObject");
  module.destroy = module.library.Function<QvDestroyObjectFn>("QvDestroyObject");
  if (module.create == nullptr || module.destroy == nullptr) return false;
  void* object = nullptr;
  if (module.create(u"Brenwick", &IServPlugin::iid, &object) != 0) return false;
  module.hub = static_cast<IServPlugin*>(object);
  return true;
}

void Unload(LoadedModule& module) {
  module.destroy(u"Brenwick", module.hub);
  module.library.Reset();
}

void LoadAndCreate(benchmark::State& state) {
  for (auto _ : state) {
    LoadedModule module;
    if (!Load(module)) return state.SkipWithError("the product did not load");
    Unload(module);
  }
}

void StartAndStop(benchmark::State& state) {
  agent::Agent agent(agent::Mode::kManual);
  NullPopupController controller;
  bench::UseController(agent, controller);
  double growth_mib = 0;
  for (auto _ : state) {
    LoadedModule module;
    if (!Load(module)) return state.SkipWithError("the product did not load");
    const uint64_t bare = platform::ResidentBytes();
    if (module.hub->Init(&agent.service_host()) != 0 || module.hub->Start() != 0) {
      return state.SkipWithError("the product did not start");
    }
    agent.RunUntilIdle();
    const uint64_t started = platform::ResidentBytes();
    if (growth_mib == 0) growth_mib = static_cast<double>(started > bare ? started - bare : 0) / (1024.0 * 1024.0);
    module.hub->Stop();
    module.hub->UnInit();
    agent.RunUntilIdle();
    Unload(module);
  }
  state.counters["resident_growth_MiB"] = growth_mib;
  if (!agent.Shutdown().clean()) state.SkipWithError("the agent's leak check failed");
}

// --- Tracing ---

// The logging library as this program loaded it (the same instance the binding finds), or none.
platform::Library g_logging;
std::filesystem::path g_log_folder;

template <class Fn>
Fn LoggingEntry(const char* name) {
  return g_logging ? g_logging.Function<Fn>(name) : nullptr;
}

// Writes lines to a file that rotates at 1 MiB, every level, or writes nothing at all.
void ConfigureLogging(bool enabled) {
  if (!g_logging) return;
  LoggingEntry<logging::LogSetPathFn>("LogSetPath")(platform::Utf8ToUtf16((g_log_folder / "bench.log").string()).c_str());
  LoggingEntry<logging::LogSetMaxSizeFn>("LogSetMaxSize")(1 << 20);
  LoggingEntry<logging::LogSetLevelFn>("LogSetLevel")(logging::kLevelDebug);
  LoggingEntry<logging::LogEnableFn>("LogEnable")(enabled ? 1 : 0);
}

int g_work = 0;

[[gnu::noinline]] void Untraced() { benchmark::DoNotOptimize(++g_work); }

[[gnu::noinline]] void Traced() {
  const logging::tracer trace(u"BenchTarget::Traced");
  benchmark::DoNotOptimize(++g_work);
}

void TracedCall(benchmark::State& state, bool traced, bool enabled) {
  ConfigureLogging(enabled);
  for (auto _ : state) traced ? Traced() : Untraced();
}

void LineThroughBinding(benchmark::State& state) {
  ConfigureLogging(true);
  for (auto _ : state) logging::Printf(logging::kLevelInfo, u"BenchTarget::Line", u"value %d of %s", 7, u"seven");
}

uint32_t WriteDirectly(logging::LogWriteFn write, const char16_t* format, ...) {
  static const uint32_t level = logging::kLevelInfo;
  va_list args;
  va_start(args, format);
  const uint32_t result = write(0, &level, nullptr, u"BenchTarget::Line", format, args);
  va_end(args);
  return result;
}

void LineThroughLibrary(benchmark::State& state) {
  ConfigureLogging(true);
  const auto write = LoggingEntry<logging::LogWriteFn>("LogWrite");
  if (write == nullptr) return state.SkipWithError("no logging library");
  const auto init = LoggingEntry<logging::LogInitFn>("LogInit");
  const auto deinit = LoggingEntry<logging::LogDeinitFn>("LogDeinit");
  init();
  for (auto _ : state) benchmark::DoNotOptimize(WriteDirectly(write, u"value %d of %s", 7, u"seven"));
  deinit();
}

void Register(const std::string& name, std::function<void(benchmark::State&)> run, benchmark::TimeUnit unit) {
  benchmark::RegisterBenchmark((name + "/" + kVariant).c_str(), std::move(run))->Unit(unit);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  std::filesystem::path copy;
  if (kWithLogging) {
    g_product_folder = bench::BinFolder();
    g_logging = platform::Library::Load(platform::Utf8ToUtf16(g_product_folder + "/lethrin.so"));
    g_log_folder = std::filesystem::temp_directory_path() / "brenwick-bench-log";
    std::filesystem::create_directories(g_log_folder);
  } else {
    copy = CopyProductWithoutLogging();
    g_product_folder = copy.string();
  }
  using benchmark::kMicrosecond;
  using benchmark::kNanosecond;
  Register("event_to_popup/in_thread", EventToPopup, kNanosecond);
  Register("controller_calls/item_popup", ItemPopupControllerCalls, kNanosecond);
  if (kWithLogging) {
    for (const auto& [name, run] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"latency/component_thread", LatencyOnComponentThread},
             {"latency/work_item", LatencyThroughWorkItem},
             {"latency/bare_hand_off", BareHandOff}}) {
      benchmark::RegisterBenchmark((std::string(name) + "/" + kVariant).c_str(), run)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  Register("startup/start_and_stop", StartAndStop, kMicrosecond);
  Register("startup/load_and_create", LoadAndCreate, kMicrosecond);
  Register("trace/untraced", [](benchmark::State& s) { TracedCall(s, false, true); }, kNanosecond);
  if (kWithLogging) {
    Register("trace/traced_writing", [](benchmark::State& s) { TracedCall(s, true, true); }, kNanosecond);
    Register("trace/traced_disabled", [](benchmark::State& s) { TracedCall(s, true, false); }, kNanosecond);
    Register("log_line/through_binding", LineThroughBinding, kNanosecond);
    Register("log_line/through_library", LineThroughLibrary, kNanosecond);
  } else {
    Register("trace/traced_absent", [](benchmark::State& s) { TracedCall(s, true, false); }, kNanosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_logging.Reset();
  std::error_code ignored;
  if (!g_log_folder.empty()) std::filesystem::remove_all(g_log_folder, ignored);
  if (!copy.empty()) std::filesystem::remove_all(copy, ignored);
  return 0;
}
