// Alert questions on real threads: several of the bus's delivery threads ask at once while the user
// answers the popups. Every question gets exactly one reply, carrying the decision of its own popup.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/firewall.h"
#include "support/hang_watchdog.h"
#include "support/product_fixture.h"

namespace {

constexpr int kAskers = 4;
constexpr int kRounds = 25;

class FirewallAlertRaceTest : public test::ProductTest {
 protected:
  FirewallAlertRaceTest() : ProductTest(agent::Mode::kRealThreads) {}

  // The decision of the one reply to the question; -1 (and a failure) unless exactly one came.
  int32_t Ask(const agent::AlertQuestion& question) {
    const auto replies = agent::AskAlert(agent_, question);
    EXPECT_EQ(replies.size(), 1u) << question.token;
    if (replies.size() != 1) return -1;
    for (const auto& [key, value] : replies[0]) {
      if (key == "alert_result") return std::get<int32_t>(value);
    }
    ADD_FAILURE() << question.token << ": a reply without \"alert_result\"";
    return -1;
  }

  // The popup whose text names `application`, shown and not yet answered.
  std::optional<agent::PopupNumber> PopupOf(const std::u16string& application) {
    for (const agent::PopupView& popup : agent_.popups().Popups()) {
      if (popup.on_screen && !popup.pages.empty() && popup.pages[0].text.find(application) != std::u16string::npos) {
        return agent::PopupNumber{popup.number};
      }
    }
    return std::nullopt;
  }
};

TEST_F(FirewallAlertRaceTest, EveryQuestionGetsOneReplyWithItsOwnPopupsDecision) {
  test::RunOrReportHang("alert questions and answers on real threads", std::chrono::seconds(120), [&] {
    std::vector<std::thread> askers;
    for (int asker = 0; asker < kAskers; ++asker) {
      askers.emplace_back([this, asker] {
        for (int round = 0; round < kRounds; ++round) {
          agent::AlertQuestion question;
          question.token = "t" + std::to_string(asker) + "-" + std::to_string(round);
          question.application = u"C:\\Apps\\app" + agent::FromUtf8(question.token) + u".exe";
          question.x = agent::ParseAlertAddress("10.0.0.2");
          question.y = agent::ParseAlertAddress("10.0.0.3");
          ASSERT_EQ(Ask(question), 1) << "first question";
          ASSERT_EQ(Ask(question), 1) << "asked again while the popup is open";
          const std::optional<agent::PopupNumber> popup = PopupOf(question.application);
          ASSERT_TRUE(popup) << question.token << " shows its popup";
          const uint32_t button = static_cast<uint32_t>(round % 2);
          ASSERT_EQ(agent_.popups().ClickButton(*popup, button), 0);
          agent_.popups().Flush();  // the popup is gone and its handler released
          EXPECT_EQ(Ask(question), button == 0 ? 2 : 3) << question.token;
          EXPECT_EQ(Ask(question), 1) << question.token << " asked afresh";
          const std::optional<agent::PopupNumber> again = PopupOf(question.application);
          ASSERT_TRUE(again) << question.token << " shows a new popup";
          ASSERT_EQ(agent_.popups().ClickClose(*again), 0);
          agent_.popups().Flush();
          EXPECT_EQ(Ask(question), 0) << question.token << " closed without a choice";
        }
      });
    }
    for (std::thread& asker : askers) asker.join();
  });
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().VisibleCount(), 0u);
}

}  // namespace
