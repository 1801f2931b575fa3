#pragma once
// A hub built from the product's code in this test program, bound to a substitute agent on the manual
// clock and started with one test notifier (support/hub_on_agent.h); the test fails when it does not
// start.

#include <gtest/gtest.h>

#include "support/hub_on_agent.h"

namespace test {

class StartedHub : public HubOnAgent {
 public:
  explicit StartedHub(agent::Agent& agent) : HubOnAgent(agent) {
    EXPECT_EQ(init_result(), 0u);
    EXPECT_EQ(start_result(), 0u);
  }
};

}  // namespace test
