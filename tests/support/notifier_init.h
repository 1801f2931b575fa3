#pragma once
// A notifier's Init failures as a table: each case arranges a refusal of the host or a component,
// and the notifier must answer its code, log its message and leave nothing registered or held.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "support/log_capture.h"
#include "support/started_hub.h"

namespace test {

struct InitCase {
  const char* what;
  bool no_hub;
  bool no_serv_main;
  std::function<void(agent::Agent&)> arrange;
  uint32_t expected;
  const char* message;  // the error line Init writes, if any
};

template <class Notifier>
class NotifierInitTest : public ::testing::TestWithParam<InitCase> {
 protected:
  void Run(const char* function) {
    const InitCase& c = this->GetParam();
    c.arrange(agent_);
    const size_t groups_before = agent_.popups().GroupCount();
    {
      Notifier notifier;
      EXPECT_EQ(notifier.Init(c.no_hub ? nullptr : &hub_.internal(), c.no_serv_main ? nullptr : &agent_.service_host()),
                c.expected);
      if (c.expected == 0) notifier.UnInit();
    }
    EXPECT_EQ(agent_.popups().GroupCount(), groups_before) << "no handle group is left";
    for (const auto& fake : agent_.fakes().all()) {
      EXPECT_EQ(agent_.components().Outstanding(fake->id()), 0u) << agent::ToUtf8(fake->id());
    }
    EXPECT_THAT(agent_.fakes().Leaks(), ::testing::IsEmpty());
    if (c.message != nullptr) {
      EXPECT_TRUE(log_.Has(function, c.message)) << c.message;
    }
  }

  agent::Agent agent_{agent::Mode::kManual};
  test::StartedHub hub_{agent_};
  test::LogCapture log_;
};

inline const auto kNothing = [](agent::Agent&) {};

inline std::string CaseName(const ::testing::TestParamInfo<InitCase>& info) {
  std::string name = info.param.what;
  for (auto& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace test
