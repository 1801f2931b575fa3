#pragma once
// A hub built from the product's code in this test program, bound to a substitute agent on the manual
// clock and started with one test notifier: what a notifier or a popup handler sees of its hub.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "agent/agent.h"
#include "hub/brenwick.h"
#include "support/test_notifier.h"

namespace test {

class StartedHub {
 public:
  explicit StartedHub(agent::Agent& agent) : agent_(agent) {
    log_ = std::make_shared<NotifierLog>();
    hub_ = std::make_unique<CBrenwick>(MakeNotifiers({log_}, {0}));
    EXPECT_EQ(hub_->Init(&agent_.service_host()), 0u);
    EXPECT_EQ(hub_->Start(), 0u);
    agent_.RunUntilIdle();
  }
  StartedHub(const StartedHub&) = delete;
  StartedHub& operator=(const StartedHub&) = delete;
  ~StartedHub() {
    hub_->Stop();
    hub_->UnInit();
    agent_.RunUntilIdle();
  }

  // The hub as its notifiers see it.
  INotificationsInternal& internal() { return *log_->internal; }
  popup::PopupController& popups() { return *hub_->GetPopupController(); }

 private:
  agent::Agent& agent_;
  std::shared_ptr<NotifierLog> log_;
  std::unique_ptr<CBrenwick> hub_;
};

}  // namespace test
