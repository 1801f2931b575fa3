// The agent's event queue and serial executors under both drivers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "agent/work_item_probe.h"
#include "common/work_items.h"
#include "host/errors.h"
#include "text_matchers.h"

namespace agent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Posts `item` as the product does: an item the queue refuses is released by the poster.
uint32_t PostOrRelease(IEqPoster& poster, EqWorkItem* item) {
  // Wrapping the raw pointer in WorkItemPtr before posting is what the refused-item test relies
  // on: it expects the refused post to show up as a release in the probe, although the test itself
  // never releases that item.
  return qv::framework::post(poster, u"probe", WorkItemPtr(item));
}

// Records the order in which items ran.
class RunLog {
 public:
  // Returns a closure that appends `value` under the lock, so items running on real worker threads
  // can log at the same time; the RunLog must outlive every item still holding such a closure.
  std::function<void()> Entry(int value) {
    return [this, value] {
      std::lock_guard lock(mutex_);
      values_.push_back(value);
    };
  }
  // Returns a copy taken under the lock, so a test can compare it while workers may still be
  // appending.
  std::vector<int> values() const {
    std::lock_guard lock(mutex_);
    return values_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> values_;
};

// Each TEST_P below runs once per driver listed at the suite's instantiation; steps that need
// exact virtual time are guarded by manual().
class EventQueueTest : public ::testing::TestWithParam<Mode> {
 protected:
  bool manual() const { return GetParam() == Mode::kManual; }
  // Lets the agent run what it has: drains the manual driver; with real threads waits for the runs.
  void Settle(int runs) {
    // In manual mode `runs` is not used: RunUntilIdle also runs items posted during the drain, as
    // ItemsPostedWhileRunningRunInTheSameDrain shows.
    if (manual()) {
      agent_.RunUntilIdle();
    } else {
      ASSERT_TRUE(probe_.WaitForRuns(runs));
    }
  }
  // Passes the address of its own `item` parameter, so callers can hand over a fresh probe item
  // inline; kEqNoPeriod makes a one-shot timer, otherwise it repeats every period_ms after due_ms.
  uint32_t Timer(EqHandle* handle, uint32_t due_ms, int32_t period_ms, EqWorkItem* item) {
    return queue().CreateTimer(u"test timer", handle, due_ms, period_ms, &item, 0, 0, nullptr);
  }
  EventQueue& queue() { return agent_.event_queue(); }

  // Declared before the agent: items the agent still holds at its end are released into them.
  WorkItemProbe probe_;
  // Declared between the probe and the agent, so closures the agent still holds at its end can log
  // into it until the agent is gone.
  RunLog log_;
  // Declared last, so it is destroyed first, before the probe and the log it may still release
  // items into.
  Agent agent_{GetParam()};
};

TEST_P(EventQueueTest, PostedItemRunsOnceAndIsReleasedOnce) {
  EqWorkItem* item = probe_.NewItem();
  // The item is passed by address; on success the queue clears the caller's pointer, which the
  // next check asserts.
  ASSERT_EQ(queue().Post(u"post", nullptr, &item, 0, 0, nullptr), winerr::kSuccess);
  EXPECT_EQ(item, nullptr) << "the queue takes the item";
  Settle(1);
  // The release is awaited on its own because the run count alone does not show that the item has
  // been released.
  ASSERT_TRUE(probe_.WaitForReleases(1));
  EXPECT_EQ(probe_.runs(), 1);
  EXPECT_EQ(probe_.releases(), 1);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_P(EventQueueTest, SerialExecutorRunsItemsOneAtATimeInOrder) {
  ISerialExecutor* executor = nullptr;
  ASSERT_EQ(queue().CreateSerialExecutor(&executor), winerr::kSuccess);
  std::atomic<int> active{0};
  std::atomic<bool> overlapped{false};
  constexpr int kItems = 40;
  for (int i = 0; i < kItems; ++i) {
    // `i` is captured by value, so item i logs i; `active` counts items inside their body, and a
    // non-zero value on entry means two items of the executor overlapped.
    ASSERT_EQ(PostOrRelease(*executor, probe_.NewItem([&, i] {
                if (active.fetch_add(1) != 0) overlapped = true;
                log_.Entry(i)();
                active.fetch_sub(1);
              })),
              winerr::kSuccess);
  }
  Settle(kItems);
  std::vector<int> expected(kItems);
  for (int i = 0; i < kItems; ++i) expected[i] = i;
  EXPECT_EQ(log_.values(), expected);
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(queue().DestroySerialExecutor(executor), winerr::kSuccess);
  // All 40 items have run by now, so every release is counted before the shutdown check.
  EXPECT_EQ(probe_.releases(), kItems);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_P(EventQueueTest, CancelledTimerIsReleasedWithoutRunning) {
  EqHandle handle = 0;
  // Due in 60 s, which the test never reaches in either mode, so the cancel always comes before
  // any run.
  ASSERT_EQ(Timer(&handle, 60'000, kEqNoPeriod, probe_.NewItem()), winerr::kSuccess);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(queue().Cancel(handle), winerr::kSuccess);
  EXPECT_EQ(queue().Wait(handle, kEqInfinite), winerr::kSuccess);
  EXPECT_EQ(queue().Close(handle), winerr::kSuccess);
  EXPECT_EQ(probe_.runs(), 0);
  // One release with no run shows the cancel gave the item back unrun.
  EXPECT_EQ(probe_.releases(), 1);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

// A periodic timer's callback ends its own timer the way a timer holder does: cancel, wait, close.
TEST_P(EventQueueTest, TimerCallbackCanEndItsOwnTimerWithoutDeadlock) {
  EqHandle handle = 0;
  // Starts at 99, a value the wait is not expected to return, so a callback that never stored a
  // result fails the check.
  std::atomic<uint32_t> wait_result{99};
  ASSERT_EQ(Timer(&handle, 1, 1, probe_.NewItem([&] {
              queue().Cancel(handle);
              // Waits on its own timer from inside its run; the test expects kSuccess here instead
              // of a hang.
              wait_result = queue().Wait(handle, kEqInfinite);
              queue().Close(handle);
            })),
            winerr::kSuccess);
  // Under real time the 1 ms timer comes due by itself; the manual driver needs its clock moved
  // past the due time.
  if (manual()) agent_.AdvanceBy(10);
  ASSERT_TRUE(probe_.WaitForReleases(1));
  // One run shows the cancel inside the first run stopped the 1 ms period.
  EXPECT_EQ(probe_.runs(), 1);
  EXPECT_EQ(wait_result.load(), winerr::kSuccess);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_P(EventQueueTest, PeriodicTimerRunsUntilCancelled) {
  EqHandle handle = 0;
  ASSERT_EQ(Timer(&handle, 5, 5, probe_.NewItem()), winerr::kSuccess);
  if (manual()) {
    // Due at 5 ms and every 5 ms after: 5, 10, …, 50 gives exactly 10 runs.
    agent_.AdvanceBy(50);
    EXPECT_EQ(probe_.runs(), 10);
  } else {
    ASSERT_TRUE(probe_.WaitForRuns(3));
  }
  EXPECT_EQ(queue().Cancel(handle), winerr::kSuccess);
  EXPECT_EQ(queue().Wait(handle, kEqInfinite), winerr::kSuccess);
  // Snapshot taken after Wait returned; any later run would show as a difference below.
  const int runs = probe_.runs();
  EXPECT_EQ(probe_.releases(), 1) << "released when the timer ended, not after each run";
  EXPECT_EQ(queue().Close(handle), winerr::kSuccess);
  if (manual()) agent_.AdvanceBy(50);
  EXPECT_EQ(probe_.runs(), runs) << "no run after the wait returned";
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_P(EventQueueTest, RefusedItemStaysWithThePosterWhoReleasesItOnce) {
  // Both refusals are injected so the post path and the timer path are each checked once.
  queue().RefusePosts(winerr::kOutOfMemory);
  queue().RefuseTimers(winerr::kOutOfMemory);
  EXPECT_EQ(PostOrRelease(queue(), probe_.NewItem()), winerr::kOutOfMemory);
  EqWorkItem* item = probe_.NewItem();
  EqHandle handle = 0;
  EXPECT_EQ(queue().CreateTimer(u"t", &handle, 1, kEqNoPeriod, &item, 0, 0, nullptr), winerr::kOutOfMemory);
  EXPECT_NE(item, nullptr) << "a refused item is left to the caller";
  // The timer path does not go through PostOrRelease, so the test gives this refused item back
  // itself.
  ReleaseWorkItem(item);
  queue().RefusePosts(std::nullopt);
  queue().RefuseTimers(std::nullopt);
  ASSERT_EQ(PostOrRelease(queue(), probe_.NewItem()), winerr::kSuccess);
  Settle(1);
  // Three releases: the refused post, the refused timer item released just above, and the accepted
  // post once it has run.
  ASSERT_TRUE(probe_.WaitForReleases(3));
  EXPECT_EQ(probe_.runs(), 1);
  EXPECT_EQ(probe_.releases(), 3);
}

TEST_P(EventQueueTest, SerialExecutorCreationCanFail) {
  queue().RefuseSerialExecutors(winerr::kOutOfMemory);
  // A non-null starting value, so the check below proves the failing call wrote nullptr instead of
  // leaving the pointer as it was.
  ISerialExecutor* executor = reinterpret_cast<ISerialExecutor*>(1);
  EXPECT_EQ(queue().CreateSerialExecutor(&executor), winerr::kOutOfMemory);
  EXPECT_EQ(executor, nullptr);
}

// The name generator gives the instances readable suffixes in place of parameter indices.
INSTANTIATE_TEST_SUITE_P(BothDrivers, EventQueueTest, ::testing::Values(Mode::kManual, Mode::kRealTime),
                         [](const auto& info) { return info.param == Mode::kManual ? "Manual" : "RealTime"; });

// --- Manual driver only: exact ordering and virtual time ---

class ManualQueueTest : public ::testing::Test {
 protected:
  EqHandle Timer(uint32_t due_ms, int32_t period_ms, std::function<void()> body) {
    EqHandle handle = 0;
    EqWorkItem* item = probe_.NewItem(std::move(body));
    // EXPECT rather than ASSERT, since this helper returns a value; creation is checked against 0.
    EXPECT_EQ(agent_.event_queue().CreateTimer(u"t", &handle, due_ms, period_ms, &item, 0, 0, nullptr), 0u);
    return handle;
  }
  // No Wait between cancel and close: under the manual driver nothing runs unless the test drives
  // it.
  void End(EqHandle handle) {
    agent_.event_queue().Cancel(handle);
    agent_.event_queue().Close(handle);
  }

  WorkItemProbe probe_;
  RunLog log_;
  Agent agent_{Mode::kManual};
};

TEST_F(ManualQueueTest, NothingRunsUntilDriven) {
  ASSERT_EQ(PostOrRelease(agent_.event_queue(), probe_.NewItem()), 0u);
  EXPECT_EQ(probe_.runs(), 0);
  agent_.RunUntilIdle();
  EXPECT_EQ(probe_.runs(), 1);
}

TEST_F(ManualQueueTest, TimersRunInDueOrderTiesInCreationOrderAtTheirDueTime) {
  std::vector<int64_t> times;
  const auto at = [&](int value) {
    return [&, value] {
      log_.Entry(value)();
      times.push_back(agent_.Now());
    };
  };
  // Created in due order 300, 100, 200, 100; the two timers due at 100 must run in creation order,
  // 1 before 11.
  const EqHandle handles[] = {Timer(300, kEqNoPeriod, at(3)), Timer(100, kEqNoPeriod, at(1)),
                              Timer(200, kEqNoPeriod, at(2)), Timer(100, kEqNoPeriod, at(11))};
  agent_.AdvanceBy(250);
  EXPECT_THAT(log_.values(), ElementsAre(1, 11, 2));
  agent_.AdvanceBy(1000);
  EXPECT_THAT(log_.values(), ElementsAre(1, 11, 2, 3));
  // Each timer runs at its own due time, not at the end of the advance that reached it.
  EXPECT_THAT(times, ElementsAre(100, 100, 200, 300));
  // 250 + 1000 ms of advances.
  EXPECT_EQ(agent_.Now(), 1250);
  for (EqHandle handle : handles) End(handle);
  EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty());
}

TEST_F(ManualQueueTest, ItemsPostedWhileRunningRunInTheSameDrain) {
  ASSERT_EQ(PostOrRelease(agent_.event_queue(), probe_.NewItem([&] {
              log_.Entry(1)();
              PostOrRelease(agent_.event_queue(), probe_.NewItem(log_.Entry(2)));
            })),
            0u);
  agent_.RunUntilIdle();
  EXPECT_THAT(log_.values(), ElementsAre(1, 2));
}

TEST_F(ManualQueueTest, PeriodicTimerKeepsItsRhythmWhileOtherTimersInterleave) {
  const EqHandle periodic = Timer(100, 100, log_.Entry(0));
  const EqHandle once = Timer(250, kEqNoPeriod, log_.Entry(9));
  agent_.AdvanceBy(400);
  // Periodic at 100, 200, 300, 400 and the one-shot at 250 interleave as 0, 0, 9, 0, 0.
  EXPECT_THAT(log_.values(), ElementsAre(0, 0, 9, 0, 0));
  End(periodic);
  End(once);
}

TEST_F(ManualQueueTest, WaitOnAnItemThatHasNotRunAnswersTimeOutAtOnce) {
  const EqHandle handle = Timer(1000, kEqNoPeriod, {});
  // The manual driver never advances time on its own, so even an infinite wait on an item that has
  // not run returns kTimeout at once.
  EXPECT_EQ(agent_.event_queue().Wait(handle, kEqInfinite), winerr::kTimeout);
  agent_.AdvanceBy(1000);
  EXPECT_EQ(agent_.event_queue().Wait(handle, kEqInfinite), winerr::kSuccess);
  agent_.event_queue().Close(handle);
}

TEST_F(ManualQueueTest, DestroyingAnExecutorDropsItsPendingItemsUnrun) {
  ISerialExecutor* executor = nullptr;
  ASSERT_EQ(agent_.event_queue().CreateSerialExecutor(&executor), 0u);
  for (int i = 0; i < 3; ++i) PostOrRelease(*executor, probe_.NewItem());
  ASSERT_EQ(agent_.event_queue().DestroySerialExecutor(executor), 0u);
  agent_.RunUntilIdle();
  EXPECT_EQ(probe_.runs(), 0);
  // Destroying the executor gave back all three pending items unrun; the later drain runs none of
  // them.
  EXPECT_EQ(probe_.releases(), 3);
}

TEST_F(ManualQueueTest, UnknownHandlesAreFaults) {
  EXPECT_EQ(agent_.event_queue().Close(12345), winerr::kInvalidHandle);
  // An unknown handle both returns kInvalidHandle and is kept as a fault naming the handle number.
  EXPECT_THAT(agent_.Shutdown().faults, ElementsAre(HasText(u"Close of unknown event queue handle 12345")));
}

TEST_F(ManualQueueTest, ShutdownNamesWhatWasLeftAndReleasesEveryItemUnrun) {
  EqHandle handle = 0;
  EqWorkItem* item = probe_.NewItem();
  agent_.event_queue().PostWithHandle(u"Owner::Forgotten", &handle, &item, 0, 0, nullptr);
  Timer(10, 10, {});
  ISerialExecutor* executor = nullptr;
  agent_.event_queue().CreateSerialExecutor(&executor);
  PostOrRelease(*executor, probe_.NewItem());

  // Nothing was driven, so the posted item, the timer and the executor's pending item are all
  // still held when shutdown starts.
  const auto leaks = agent_.Shutdown().leaks;
  EXPECT_THAT(leaks,
              ::testing::UnorderedElementsAre(HasText(u"\"Owner::Forgotten\" was never closed"),
                                              HasText(u"handle 2 of \"t\" was never closed"),
                                              HasText(u"timer \"t\" (every 10 ms) is still running"),
                                              HasText(u"serial executor #1 was never destroyed (1 items pending)")));
  EXPECT_EQ(probe_.runs(), 0);
  // Three releases, one per item handed over, with no run.
  EXPECT_EQ(probe_.releases(), 3);
}

// Real threads on a manual clock: a race between them happens at the instant the test chooses.
TEST(RealThreadsTest, TimersRunOnAWorkerWhenTheTestMovesTimeAndNotBefore) {
  WorkItemProbe probe;
  // Real worker threads on a clock that moves only when the test calls AdvanceBy.
  Agent agent(Mode::kRealThreads);
  std::atomic<std::thread::id> ran_on{};
  EqWorkItem* item = probe.NewItem([&ran_on] { ran_on.store(std::this_thread::get_id()); });
  EqHandle handle = 0;
  ASSERT_EQ(agent.event_queue().CreateTimer(u"t", &handle, 3000, kEqNoPeriod, &item, 0, 0, nullptr), 0u);
  // One millisecond short of the due time, so the timer must not have run.
  agent.AdvanceBy(2999);
  EXPECT_EQ(probe.runs(), 0);
  agent.AdvanceBy(1);
  EXPECT_EQ(probe.runs(), 1) << "AdvanceBy returns once what came due has run";
  EXPECT_NE(ran_on.load(), std::this_thread::get_id());
  EXPECT_EQ(agent.Now(), 3000);
  agent.event_queue().Close(handle);
  // The one-shot timer has run and its handle is closed, so shutdown has nothing to report.
  EXPECT_TRUE(agent.Shutdown().clean());
}

}  // namespace
}  // namespace agent
