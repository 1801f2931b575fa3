#pragma once
// What the benchmarks share: the build's output folder, the substitute agent with the controller that
// records nothing in place of its own, a hub of the product's code started on it, and latency
// percentiles.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "hub/brenwick.h"
#include "support/null_popup_controller.h"
#include "tests/support/test_notifier.h"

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

// A hub of the product's code with one notifier that only keeps the hub interface, started on
// `agent` with `controller`.
class StartedHub {
 public:
  StartedHub(agent::Agent& agent, NullPopupController& controller) : agent_(agent) {
    UseController(agent, controller);
    log_ = std::make_shared<test::NotifierLog>();
    hub_ = std::make_unique<CBrenwick>(test::MakeNotifiers({log_}, {0}));
    ok_ = hub_->Init(&agent.service_host()) == 0 && hub_->Start() == 0;
    agent.RunUntilIdle();
  }
  StartedHub(const StartedHub&) = delete;
  StartedHub& operator=(const StartedHub&) = delete;
  ~StartedHub() {
    hub_->Stop();
    hub_->UnInit();
    agent_.RunUntilIdle();
  }

  bool ok() const { return ok_ && log_->internal != nullptr; }
  INotificationsInternal& internal() { return *log_->internal; }
  // The hub's product-state observer, called directly as the controller's threads would.
  IProductStateEvents& state_events() { return *hub_; }

 private:
  agent::Agent& agent_;
  std::shared_ptr<test::NotifierLog> log_;
  std::unique_ptr<CBrenwick> hub_;
  bool ok_ = false;
};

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
