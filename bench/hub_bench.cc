// The hub's popup gate: showing when the user is free, postponing while busy (the queue full, its
// oldest dropped), two threads at once, a storm of a million postponed popups. Each figure has a
// baseline of the same work without the hub: the controller's show called directly, a mutex-guarded
// deque of the same bound. Every iteration makes and releases a popup, as a notifier does.

#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>

#include "platform/memory_usage.h"
#include "support/bench_host.h"
#include "support/hub_on_agent.h"

namespace {

using bench::NullPopupController;

struct Environment {
  agent::Agent agent{agent::Mode::kRealTime};
  NullPopupController controller;
  std::unique_ptr<test::HubOnAgent> hub;
  popup::PopupType type = 0;
};
Environment* g_env = nullptr;

void SetFullScreen(bool on) {
  g_env->hub->state_events().OnFullScreenModeChanged(on ? 1 : 0);
  g_env->agent.RunUntilIdle();  // a drain the change asked for has run
}

// A storm of postponed popups: resident memory afterwards (the queue holds 20).
void BM_PostponedStorm(benchmark::State& state) {
  NullPopupController& controller = g_env->controller;
  INotificationsInternal& hub = g_env->hub->internal();
  SetFullScreen(true);
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) {
      popup::Handle* handle = controller.MakeUnique(g_env->type);
      hub.ShowNotification(handle, kShowPostponeWhileBusy);
      controller.Release(handle);
    }
  }
  state.counters["resident_MiB"] = static_cast<double>(platform::ResidentBytes()) / (1024.0 * 1024.0);
  state.counters["live_popups"] = static_cast<double>(controller.live_handles());
  SetFullScreen(false);
}
BENCHMARK(BM_PostponedStorm)->Arg(1'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ControllerShow(benchmark::State& state) {
  NullPopupController& controller = g_env->controller;
  for (auto _ : state) {
    popup::Handle* handle = controller.MakeUnique(g_env->type);
    controller.Show(handle, popup::kShowDefault);
    controller.Release(handle);
  }
}
BENCHMARK(BM_ControllerShow)->ThreadRange(1, 2)->UseRealTime();

void BM_ShowNotificationWhenFree(benchmark::State& state) {
  NullPopupController& controller = g_env->controller;
  INotificationsInternal& hub = g_env->hub->internal();
  for (auto _ : state) {
    popup::Handle* handle = controller.MakeUnique(g_env->type);
    benchmark::DoNotOptimize(hub.ShowNotification(handle, kShowPostponeWhileBusy));
    controller.Release(handle);
  }
}
BENCHMARK(BM_ShowNotificationWhenFree)->ThreadRange(1, 2)->UseRealTime();

// The queue the hub keeps, without the hub: a mutex, a deque of at most 20, the oldest dropped.
void BM_BoundedDequePush(benchmark::State& state) {
  NullPopupController& controller = g_env->controller;
  std::mutex mutex;
  std::deque<popup::Handle*> queue;
  for (auto _ : state) {
    popup::Handle* handle = controller.MakeUnique(g_env->type);
    {
      const std::lock_guard lock(mutex);
      if (queue.size() >= 20) {
        controller.Close(queue.front());
        controller.Release(queue.front());
        queue.pop_front();
      }
      controller.AddRef(handle);
      queue.push_back(handle);
    }
    controller.Release(handle);
  }
  for (popup::Handle* handle : queue) controller.Release(handle);
}
BENCHMARK(BM_BoundedDequePush);

// Every push past the twentieth drops the oldest: the steady state of a long busy spell.
void BM_ShowNotificationPostponing(benchmark::State& state) {
  NullPopupController& controller = g_env->controller;
  INotificationsInternal& hub = g_env->hub->internal();
  SetFullScreen(true);
  for (auto _ : state) {
    popup::Handle* handle = controller.MakeUnique(g_env->type);
    benchmark::DoNotOptimize(hub.ShowNotification(handle, kShowPostponeWhileBusy));
    controller.Release(handle);
  }
  SetFullScreen(false);
}
BENCHMARK(BM_ShowNotificationPostponing);

// Thread 0 flips full-screen mode (each end of it posts a drain); thread 1 shows.
void BM_ShowWhileAnotherThreadFlipsFullScreen(benchmark::State& state) {
  NullPopupController& controller = g_env->controller;
  INotificationsInternal& hub = g_env->hub->internal();
  bool on = false;
  for (auto _ : state) {
    if (state.thread_index() == 0) {
      on = !on;
      g_env->hub->state_events().OnFullScreenModeChanged(on ? 1 : 0);
    } else {
      popup::Handle* handle = controller.MakeUnique(g_env->type);
      benchmark::DoNotOptimize(hub.ShowNotification(handle, kShowPostponeWhileBusy));
      controller.Release(handle);
    }
  }
  if (state.thread_index() == 0) SetFullScreen(false);
}
BENCHMARK(BM_ShowWhileAnotherThreadFlipsFullScreen)->Threads(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  int result = 0;
  {
    Environment environment;
    g_env = &environment;
    bench::UseController(environment.agent, environment.controller);
    environment.hub = std::make_unique<test::HubOnAgent>(environment.agent);
    if (!environment.hub->started()) {
      std::fprintf(stderr, "hub_bench: the hub did not start\n");
      return 1;
    }
    environment.type = environment.controller.RegisterPopupType();
    benchmark::RunSpecifiedBenchmarks();
    environment.hub.reset();
    if (environment.controller.live_handles() != 0) {
      std::fprintf(stderr, "hub_bench: %lld popups were never released\n",
                   static_cast<long long>(environment.controller.live_handles()));
      result = 1;
    }
    if (!environment.agent.Shutdown().clean()) result = 1;
    g_env = nullptr;
  }
  benchmark::Shutdown();
  return result;
}
