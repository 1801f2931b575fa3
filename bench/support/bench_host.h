#pragma once
// What the benchmarks share: the build's output folder, the substitute agent with the controller that
// records nothing in place of its own, and latency percentiles.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "support/null_popup_controller.h"

namespace bench {

// The folder of the built product and libraries: BRENWICK_BIN_DIR, else the current one.
inline std::string BinFolder() {
  const char* folder = std::getenv("BRENWICK_BIN_DIR");
  return folder != nullptr ? folder : ".";
}

// The agent's "DialogQueue" becomes `controller` for every later get.
inline void UseController(agent::Agent& agent, NullPopupController& controller) {
  agent.components().Register(u"DialogQueue", {{popup::PopupController::iid, &controller}});
}

struct Percentiles {
  double p50_us = 0;
  double p99_us = 0;
  double max_us = 0;
};

inline Percentiles PercentilesOf(std::vector<double> samples_us) {
  if (samples_us.empty()) return {};
  std::sort(samples_us.begin(), samples_us.end());
  const auto at = [&](double fraction) {
    return samples_us[std::min(samples_us.size() - 1, static_cast<size_t>(fraction * samples_us.size()))];
  };
  return {at(0.50), at(0.99), samples_us.back()};
}

}  // namespace bench
