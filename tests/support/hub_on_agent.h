#pragma once
// A hub built from the product's code, bound to a substitute agent and started with one test
// notifier: what a notifier or a popup handler sees of its hub. Free of the test framework, so that
// benchmarks use it too; tests use StartedHub (support/started_hub.h), which checks that it started.

#include <memory>
#include <vector>

#include "agent/agent.h"
#include "hub/brenwick.h"
#include "support/test_notifier.h"

namespace test {

class HubOnAgent {
 public:
  explicit HubOnAgent(agent::Agent& agent) : agent_(agent) {
    log_ = std::make_shared<NotifierLog>();
    hub_ = std::make_unique<CBrenwick>(MakeNotifiers({log_}, {0}));
    init_result_ = hub_->Init(&agent_.service_host());
    start_result_ = init_result_ == 0 ? hub_->Start() : init_result_;
    agent_.RunUntilIdle();
  }
  HubOnAgent(const HubOnAgent&) = delete;
  HubOnAgent& operator=(const HubOnAgent&) = delete;
  ~HubOnAgent() {
    hub_->Stop();
    hub_->UnInit();
    agent_.RunUntilIdle();
  }

  uint32_t init_result() const { return init_result_; }
  uint32_t start_result() const { return start_result_; }
  bool started() const { return start_result_ == 0 && log_->internal != nullptr; }

  // The hub as its notifiers see it.
  INotificationsInternal& internal() { return *log_->internal; }
  popup::PopupController& popups() { return *hub_->GetPopupController(); }
  // The hub's product-state observer, called directly as the controller's threads would.
  IProductStateEvents& state_events() { return *hub_; }

 private:
  agent::Agent& agent_;
  std::shared_ptr<NotifierLog> log_;
  std::unique_ptr<CBrenwick> hub_;
  uint32_t init_result_ = 0;
  uint32_t start_result_ = 0;
};

}  // namespace test
