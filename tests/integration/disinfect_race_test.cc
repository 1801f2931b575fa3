// The disinfection popup on real threads at instants the test chooses: the mouse leaving the popup,
// its close timer running and the last disinfection ending, all at once. The popup's close waits for
// its callbacks in flight, the mouse leaving restarts the close timer and the timer closes the popup:
// none of them may wait for another while holding what that one needs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "agent/components/fyr_adapter_fake.h"
#include "components/fyr_adapter.h"
#include "support/hang_watchdog.h"
#include "support/product_fixture.h"

namespace {

constexpr int kRounds = 1500;

// Lets threads go at once: each waits until all have arrived. (GCC 12's std::barrier, which waits on
// atomics without futexes on Windows, was seen to hang for good under Wine; this gate does not.)
class StartGate {
 public:
  explicit StartGate(int parties) : waiting_(parties) {}
  void ArriveAndWait() {
    std::unique_lock lock(mutex_);
    if (--waiting_ == 0) {
      all_arrived_.notify_all();
      return;
    }
    all_arrived_.wait(lock, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_arrived_;
  int waiting_;
};

class DisinfectRaceTest : public test::ProductTest {
 protected:
  DisinfectRaceTest() : ProductTest(agent::Mode::kRealThreads) {}
};

TEST_F(DisinfectRaceTest, MouseLeaveRacingTheCloseTimerAndTheLastEndNeverHangs) {
  agent::Agent& agent = agent_;
  auto& adapter = agent.fake<agent::FyrAdapterFake>();
  agent::PopupController& popups = agent.popups();

  test::RunOrReportHang("the race of mouse leave, close timer and last end", std::chrono::seconds(120), [&] {
    for (int round = 0; round < kRounds; ++round) {
      adapter.RaiseDetection(kFyrDisinfectionStarted);
      agent.RunUntilIdle();  // on screen, its show time taken
      // A close timer due in 3 s, and the mouse back over the popup.
      popups.MouseEnter(agent::kLastShown);
      popups.MouseLeave(agent::kLastShown);
      popups.MouseEnter(agent::kLastShown);

      StartGate start(3);
      std::thread leave([&] {
        start.ArriveAndWait();
        popups.MouseLeave(agent::kLastShown);
      });
      std::thread end([&] {
        start.ArriveAndWait();
        adapter.RaiseDetection(kFyrDisinfectionEnded);
      });
      start.ArriveAndWait();
      agent.AdvanceBy(3000);  // the close timer runs on a worker
      leave.join();
      end.join();
      agent.RunUntilIdle();

      // However they met: the count is 0 and the mouse is out, so the popup is gone 3 s later at most.
      agent.AdvanceBy(3000);
      agent.RunUntilIdle();
      ASSERT_EQ(popups.VisibleCount(), 0u) << "round " << round;
    }
  });
}

}  // namespace
