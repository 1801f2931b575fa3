// The simulator on a long scenario of behavioural detections, each becoming a popup that expires:
// the steps it plays per second, and how much its resident memory grows as the scenario grows (a run
// keeps only a bounded history, so the growth is the scenario's own text).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

#include "agent/simulator/simulation.h"
#include "agent/text.h"
#include "platform/memory_usage.h"

namespace {

// A step a second; each detection's popup expires 30 s after it was shown.
std::string DetectionScenario(int64_t steps) {
  std::string json = R"({"description": "detections", "steps": [)";
  for (int64_t i = 0; i < steps; ++i) {
    if (i > 0) json += ',';
    json += R"({"at": )" + std::to_string(i * 1000) + R"(, "do": "fyr_statistics", "event_id": )" +
            std::to_string(i + 1) + R"(, "count": 1, "name": "item)" + std::to_string(i) + R"(.exe"})";
  }
  return json + "]}";
}

class NullBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The highest resident memory while `run` runs, sampled every millisecond.
template <class Run>
uint64_t PeakResidentDuring(Run run) {
  std::atomic<bool> done{false};
  std::atomic<uint64_t> peak{platform::ResidentBytes()};
  std::thread sampler([&] {
    while (!done.load()) {
      const uint64_t now = platform::ResidentBytes();
      if (now > peak.load()) peak.store(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  run();
  done.store(true);
  sampler.join();
  return peak.load();
}

void BM_SimulatorDetectionSteps(benchmark::State& state) {
  const int64_t steps = state.range(0);
  const char* folder = std::getenv("BRENWICK_BIN_DIR");
  agent::SimulationOptions options;
  options.library_folder = agent::FromUtf8(std::string(folder != nullptr ? folder : ".") + "/");
  options.module_path = options.library_folder + u"brenwick.so";
  const std::string scenario = DetectionScenario(steps);
  NullBuffer null;
  std::ostream out(&null);
  uint64_t growth = 0;
  for (auto _ : state) {
    options.scenario_json = scenario;
    const uint64_t before = platform::ResidentBytes();
    const uint64_t peak = PeakResidentDuring([&] {
      if (agent::RunSimulation(options, out, out) != agent::kSimulationClean)
        state.SkipWithError("the run was not clean");
    });
    growth = peak > before ? peak - before : 0;
  }
  state.counters["steps_per_s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_growth_MiB"] = static_cast<double>(growth) / (1024.0 * 1024.0);
  state.counters["scenario_MiB"] = static_cast<double>(scenario.size()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_SimulatorDetectionSteps)
    ->Arg(5'000)
    ->Arg(20'000)
    ->Arg(80'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
