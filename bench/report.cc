// bench_report: reads the JSON that the benchmark programs wrote and prints one table: each figure
// with its baseline from the same run, their ratio (or difference) and the target it is held to.
//
//   bench_report [--json FILE] RESULTS.json...

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// What a figure is read as: the time of one iteration (ns) or one of its counters.
struct Measure {
  // The exact benchmark name as it appears in the results JSON, including suffixes such as
  // "/real_time/threads:2" or "/iterations:1"; a name that differs in any character is reported as
  // not measured.
  std::string benchmark;
  std::string counter;  // empty: the real time per iteration, in ns
};

// Picks both how main derives the result from figure and baseline and which side of the target
// counts as met: only kAtLeast is met with >=, every other kind with <=.
enum class Compare {
  kRatio,       // figure / baseline <= target
  kDifference,  // figure - baseline <= target
  kAtLeast,     // figure >= target (no baseline)
  kAtMost,      // figure <= target (no baseline)
};

// One line of the report. `unit` is printed after `what` and also tells Read whether a time is
// given in ns or us. A row without `baseline` must use kAtLeast or kAtMost, because main
// dereferences the baseline for kRatio and kDifference. A row without `target` still prints its
// figures but is never met or missed.
struct Row {
  const char* id;
  const char* what;
  const char* unit;
  Measure figure;
  std::optional<Measure> baseline;
  Compare compare;
  std::optional<double> target;
};

// An empty counter selects the real time per iteration rather than a counter.
Measure Time(const char* benchmark) { return {benchmark, ""}; }
Measure Counter(const char* benchmark, const char* counter) { return {benchmark, counter}; }

// Built once on first call as a function-local static; its order is the order of the printed table
// and of the JSON array. Row 8b reads both figure and baseline from the same run through two
// different counters.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"1", "ShowNotification when free / the controller's show", "ns",
       Time("BM_ShowNotificationWhenFree/real_time/threads:1"), Time("BM_ControllerShow/real_time/threads:1"),
       Compare::kRatio, 1.5},
      {"2", "ShowNotification postponing, oldest dropped / a bounded deque push", "ns",
       Time("BM_ShowNotificationPostponing"), Time("BM_BoundedDequePush"), Compare::kRatio, 2.0},
      {"3a", "two threads showing at once / two threads on the controller", "ns",
       Time("BM_ShowNotificationWhenFree/real_time/threads:2"), Time("BM_ControllerShow/real_time/threads:2"),
       Compare::kRatio, std::nullopt},
      {"3b", "showing while another thread flips full screen / two threads on the controller", "ns",
       Time("BM_ShowWhileAnotherThreadFlipsFullScreen/real_time/threads:2"),
       Time("BM_ControllerShow/real_time/threads:2"), Compare::kRatio, std::nullopt},
      {"4a", "detection to popup, logging loaded / the same controller calls", "ns",
       Time("event_to_popup/in_thread/loaded"), Time("controller_calls/item_popup/loaded"), Compare::kRatio, 4.0},
      {"4b", "detection to popup, logging absent / the same controller calls", "ns",
       Time("event_to_popup/in_thread/absent"), Time("controller_calls/item_popup/absent"), Compare::kRatio, 4.0},
      {"4c", "p50 latency, shown on the component's thread / a bare hand-off", "us",
       Counter("latency/component_thread/loaded/iterations:1", "p50_us"),
       Counter("latency/bare_hand_off/loaded/iterations:1", "p50_us"), Compare::kRatio, std::nullopt},
      {"4d", "p99 latency, shown on the component's thread / a bare hand-off", "us",
       Counter("latency/component_thread/loaded/iterations:1", "p99_us"),
       Counter("latency/bare_hand_off/loaded/iterations:1", "p99_us"), Compare::kRatio, 3.0},
      {"4e", "max latency, shown on the component's thread / a bare hand-off", "us",
       Counter("latency/component_thread/loaded/iterations:1", "max_us"),
       Counter("latency/bare_hand_off/loaded/iterations:1", "max_us"), Compare::kRatio, std::nullopt},
      {"4f", "p50 latency, shown by a work item / a bare hand-off", "us",
       Counter("latency/work_item/loaded/iterations:1", "p50_us"),
       Counter("latency/bare_hand_off/loaded/iterations:1", "p50_us"), Compare::kRatio, std::nullopt},
      {"4g", "p99 latency, shown by a work item / a bare hand-off", "us",
       Counter("latency/work_item/loaded/iterations:1", "p99_us"),
       Counter("latency/bare_hand_off/loaded/iterations:1", "p99_us"), Compare::kRatio, 3.0},
      {"4h", "max latency, shown by a work item / a bare hand-off", "us",
       Counter("latency/work_item/loaded/iterations:1", "max_us"),
       Counter("latency/bare_hand_off/loaded/iterations:1", "max_us"), Compare::kRatio, std::nullopt},
      {"5a", "hub start and stop, logging loaded / load and create", "us", Time("startup/start_and_stop/loaded"),
       Time("startup/load_and_create/loaded"), Compare::kRatio, 3.0},
      {"5b", "hub start and stop, logging absent / load and create", "us", Time("startup/start_and_stop/absent"),
       Time("startup/load_and_create/absent"), Compare::kRatio, 3.0},
      {"5c", "resident memory of the started hub beyond the bare hub", "MiB",
       Counter("startup/start_and_stop/loaded", "resident_growth_MiB"), std::nullopt, Compare::kAtMost, 4.0},
      {"6a", "traced call, logging writing a file - untraced", "ns", Time("trace/traced_writing/loaded"),
       Time("trace/untraced/loaded"), Compare::kDifference, std::nullopt},
      {"6b", "traced call, logging loaded but disabled - untraced", "ns", Time("trace/traced_disabled/loaded"),
       Time("trace/untraced/loaded"), Compare::kDifference, 100.0},
      {"6c", "traced call, logging absent - untraced", "ns", Time("trace/traced_absent/absent"),
       Time("trace/untraced/absent"), Compare::kDifference, 1000.0},
      {"6d", "a log line through the binding / the library's LogWrite", "ns", Time("log_line/through_binding/loaded"),
       Time("log_line/through_library/loaded"), Compare::kRatio, std::nullopt},
      {"7", "resident memory after 1,000,000 postponed popups - after 1,000", "MiB",
       Counter("BM_PostponedStorm/1000000/iterations:1", "resident_MiB"),
       Counter("BM_PostponedStorm/1000/iterations:1", "resident_MiB"), Compare::kDifference, 1.0},
      {"8a", "simulator steps per second, 20,000 detections", "1/s",
       Counter("BM_SimulatorDetectionSteps/20000/iterations:1", "steps_per_s"), std::nullopt, Compare::kAtLeast,
       10000.0},
      {"8b", "simulator resident growth over 80,000 steps - its scenario's text", "MiB",
       Counter("BM_SimulatorDetectionSteps/80000/iterations:1", "peak_growth_MiB"),
       Counter("BM_SimulatorDetectionSteps/80000/iterations:1", "scenario_MiB"), Compare::kDifference, std::nullopt},
      {"9", "firewall alert round trip, 4 senders / the bus's echo of the same message", "ns",
       Time("alert_round_trip/real_time/threads:4"), Time("bus_echo/real_time/threads:4"), Compare::kRatio, 2.0},
  };
  // Returned by reference, so the strings inside each Row stay valid for the whole of main.
  return rows;
}

// Factor that turns a Google Benchmark time_unit into nanoseconds; any other string, "ns"
// included, gives 1.
double NanosecondsPer(const std::string& unit) {
  if (unit == "us") return 1e3;
  if (unit == "ms") return 1e6;
  if (unit == "s") return 1e9;
  return 1;
}

using Results = std::map<std::string, json>;

// Returns nothing when the benchmark is absent from the loaded runs or the wanted field is missing
// or not a number. Counters are returned as written, without any unit conversion.
std::optional<double> Read(const Results& results, const Measure& measure, const char* unit) {
  const auto found = results.find(measure.benchmark);
  if (found == results.end()) return std::nullopt;
  const json& run = found->second;
  if (!measure.counter.empty()) {
    if (!run.contains(measure.counter) || !run[measure.counter].is_number()) return std::nullopt;
    return run[measure.counter].get<double>();
  }
  // A time is first brought to ns from the run's own time_unit, which defaults to "ns", and then
  // to us only when the row's unit is "us"; for example real_time 2.5 with time_unit "ms" gives
  // 2,500,000 ns, and 2500 for a "us" row.
  if (!run.contains("real_time") || !run["real_time"].is_number()) return std::nullopt;
  const double ns = run["real_time"].get<double>() * NanosecondsPer(run.value("time_unit", "ns"));
  return std::string(unit) == "us" ? ns / 1e3 : ns;
}

// Formats a table cell: "-" when there is no value, whole numbers from 100 upward (1234.6 gives
// "1235"), otherwise three significant digits (0.012345 gives "0.0123", 1.5 gives "1.5").
std::string Number(std::optional<double> value) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, std::fabs(*value) >= 100 ? "%.0f" : "%.3g", *value);
  return text;
}

// Adds every iteration run of one results file to `results`. A name seen again, in the same file
// or a later one, replaces the earlier run.
bool LoadResults(const char* path, Results& results) {
  std::ifstream file(path);
  // Parsing without exceptions returns a discarded value for an unreadable file or invalid JSON,
  // so one check covers both cases.
  const json document = json::parse(file, nullptr, false);
  if (document.is_discarded() || !document.contains("benchmarks")) {
    std::fprintf(stderr, "bench_report: %s is not benchmark JSON\n", path);
    return false;
  }
  for (const json& run : document["benchmarks"]) {
    // Aggregate runs such as mean or median are skipped; a run with no run_type counts as an
    // iteration.
    if (run.contains("name") && run.value("run_type", "iteration") == "iteration") {
      results[run["name"].get<std::string>()] = run;
    }
  }
  return true;
}

}  // namespace

// Every argument other than --json and its file is a results file; the first one that fails to
// load ends the program with status 2 before anything is printed.
int main(int argc, char** argv) {
  const char* json_path = nullptr;
  Results results;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A trailing --json with nothing after it is taken as a results file to load.
    if (argument == "--json" && i + 1 < argc) {
      json_path = argv[++i];
    } else if (!LoadResults(argv[i], results)) {
      return 2;
    }
  }

  // Collects one object per row for the optional --json output, filled in the same order as the
  // printed lines.
  json table = json::array();
  std::printf("%-4s %-84s %12s %12s %10s %8s  %s\n", "#", "figure / baseline", "figure", "baseline", "result", "target",
              "");
  for (const Row& row : Rows()) {
    const std::optional<double> figure = Read(results, row.figure, row.unit);
    const std::optional<double> baseline = row.baseline ? Read(results, *row.baseline, row.unit) : std::nullopt;
    std::optional<double> result;
    // A result is computed only when the figure was read and the baseline was either read or is
    // not needed for this row.
    if (figure && (baseline || !row.baseline)) {
      switch (row.compare) {
        // A baseline of zero or less leaves the result empty rather than dividing; for example
        // figure 150 and baseline 100 give 1.5, which meets a target of 1.5.
        case Compare::kRatio: result = *baseline > 0 ? std::optional(*figure / *baseline) : std::nullopt; break;
        case Compare::kDifference: result = *figure - *baseline; break;
        case Compare::kAtLeast:
        case Compare::kAtMost: result = *figure; break;
      }
    }
    std::optional<bool> met;
    // Met stays unknown without both a result and a target; for row 8a, 12000 steps per second
    // against a target of 10000 is met.
    if (result && row.target) met = row.compare == Compare::kAtLeast ? *result >= *row.target : *result <= *row.target;
    // Gives for example "<=1.5x" for a ratio, ">=10000" for an at-least row, or an empty string
    // when the row has no target.
    const std::string target = row.target ? (row.compare == Compare::kAtLeast ? ">=" : "<=") + Number(row.target) +
                                                (row.compare == Compare::kRatio ? "x" : "")
                                          : "";
    // The result column is nine wide plus an "x" or a space, so it lines up with the header's
    // ten-wide column. "not measured" appears only when the figure is missing; a row whose figure
    // was read but has no target or no usable baseline ends in a blank status.
    std::printf("%-4s %-84s %12s %12s %9s%s %8s  %s\n", row.id, (std::string(row.what) + " (" + row.unit + ")").c_str(),
                Number(figure).c_str(), Number(baseline).c_str(), Number(result).c_str(),
                row.compare == Compare::kRatio ? "x" : " ", target.c_str(),
                met ? (*met ? "met" : "MISSED") : (figure ? "" : "not measured"));
    // Absent values are written as JSON null, and compare is written as a word instead of the
    // enum's number.
    table.push_back({{"id", row.id},
                     {"what", row.what},
                     {"unit", row.unit},
                     {"figure", figure ? json(*figure) : json(nullptr)},
                     {"baseline", baseline ? json(*baseline) : json(nullptr)},
                     {"result", result ? json(*result) : json(nullptr)},
                     {"compare", row.compare == Compare::kRatio        ? "ratio"
                                 : row.compare == Compare::kDifference ? "difference"
                                 : row.compare == Compare::kAtLeast    ? "at least"
                                                                       : "at most"},
                     {"target", row.target ? json(*row.target) : json(nullptr)},
                     {"met", met ? json(*met) : json(nullptr)}});
  }
  // The exit status does not depend on missed targets: only a load failure or a failed write gives
  // 2.
  if (json_path != nullptr) {
    std::ofstream out(json_path);
    out << table.dump(2) << '\n';
    // The stream's state is checked after the dump, so a file that could not be opened and a
    // failed write both end here.
    if (!out) {
      std::fprintf(stderr, "bench_report: cannot write %s\n", json_path);
      return 2;
    }
  }
  return 0;
}
