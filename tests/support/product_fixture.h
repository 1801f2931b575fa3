#pragma once
// The built product loaded by the substitute agent exactly as the suite's agent loads it, with fakes
// of the suite's components registered, started on the manual clock (or in the mode a derived
// fixture chooses). Tear-down stops and releases it and fails the test on anything the product left
// behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "agent/text.h"
#include "support/built_files.h"

namespace test {

class ProductTest : public ::testing::Test {
 protected:
  explicit ProductTest(agent::Mode mode = agent::Mode::kManual) : agent_(mode) {}

  void SetUp() override {
    product_.emplace(agent_.LoadProduct(BuiltFile(test::LibraryFile(u"brenwick.dll"))));
    ASSERT_TRUE(*product_) << agent::ToUtf8(product_->load_error());
    ASSERT_EQ(product_->Init(), 0u);
    ASSERT_EQ(product_->Start(), 0u);
    agent_.RunUntilIdle();
  }

  void TearDown() override {
    if (!product_ || !*product_) return;
    product_->Stop();
    product_->UnInit();
    product_->Release();
    const agent::ShutdownReport report = agent_.Shutdown();
    EXPECT_THAT(report.leaks, ::testing::IsEmpty());
    EXPECT_THAT(report.faults, ::testing::IsEmpty());
  }

  // Product string `id` as the product shows it: the English text with the product's placeholders
  // expanded through the agent's product information.
  std::u16string Text(uint32_t id) { return agent_.product_info().Expand(EnglishText(id)); }

  // The popup with this number (the last shown by default), or the one shown `index`-th (from 0);
  // fails the test when there is none.
  agent::PopupView Shown(agent::PopupNumber number = agent::kLastShown) { return Expect(agent_.popups().Find(number)); }
  agent::PopupView Shown(size_t index) { return Expect(agent_.popups().Shown(index)); }

  // Clicks the link of the last popup shown: the console opens on event `event_id`, and the click is
  // the one popup result, "interacted" with the notifier's and the popup's codes.
  void ExpectLinkOpensEvent(uint64_t event_id, uint32_t notifier_code, uint32_t popup_code) {
    ExpectLinkOpensEvent(std::to_string(event_id), notifier_code, popup_code);
  }
  // The same for an event named by text (UTF-8; empty: no event selected).
  void ExpectLinkOpensEvent(const std::string& event_id, uint32_t notifier_code, uint32_t popup_code) {
    EXPECT_EQ(agent_.popups().ClickLink(agent::kLastShown), 0);
    agent_.RunUntilIdle();
    const auto launches = agent_.host_environment().WaitForLaunches(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "halvorn");
    EXPECT_THAT(launches[0].argv, ::testing::ElementsAre("source:popup", "selectevent:" + event_id));
    const auto reports = agent_.popup_results().Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].notifier_code, notifier_code);
    EXPECT_EQ(reports[0].popup_code, popup_code);
    EXPECT_EQ(reports[0].result, u"interacted");
  }

  // The fake of one suite component.
  template <class Fake>
  Fake& fake() {
    return agent_.fake<Fake>();
  }

  agent::Agent agent_;

 private:
  static agent::PopupView Expect(std::optional<agent::PopupView> view) {
    EXPECT_TRUE(view.has_value()) << "no such popup";
    return view.value_or(agent::PopupView{});
  }

 protected:
  std::optional<agent::Product> product_;
};

}  // namespace test
