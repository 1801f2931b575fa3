/*
 * Exercises the work-item helpers and timer holders against a manual-mode agent's event queue and
 * a queue that records its calls. post and start_timer hand an item to the queue: a refused item
 * is released without running, and an accepted one runs only when the agent drains its queue.
 * make_task wraps member functions and closures, and logs an exception instead of letting it leave
 * Execute. RecordingQueue writes each timer call as text, so tests can check the exact cancel,
 * wait and close order that timer_holder and restartable_timer use to end a timer.
 */
#include "common/work_items.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "agent/work_item_probe.h"
#include "common/timer_holder.h"
#include "support/log_capture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class WorkItemsTest : public ::testing::Test {
 protected:
  // Manual mode runs nothing queued until the test calls RunUntilIdle or AdvanceBy, so a test can
  // check state between posting and running.
  agent::Agent agent_{agent::Mode::kManual};
  // Counts how often the items it makes are run and released.
  agent::WorkItemProbe probe_;
};

TEST_F(WorkItemsTest, AnItemTheQueueRefusesIsReleasedOnceAndNeverRun) {
  // Both refusals answer 1460, and post and start_timer pass that code back unchanged.
  agent_.event_queue().RefusePosts(1460);
  agent_.event_queue().RefuseTimers(1460);
  EXPECT_EQ(qv::framework::post(agent_.event_queue(), u"Refused", WorkItemPtr(probe_.NewItem())), 1460u);
  qv::framework::timer_holder timer;
  EXPECT_EQ(qv::framework::start_timer(agent_.event_queue(), u"Refused", 10, kEqNoPeriod, WorkItemPtr(probe_.NewItem()),
                                       timer),
            1460u);
  // A refused start leaves the holder empty, so destroying it makes no queue call.
  EXPECT_FALSE(timer);
  // Advancing well past the delay of 10 shows that the refused timer's item never fires. A count
  // of 2 releases means each refused item was released exactly once.
  agent_.AdvanceBy(100);
  EXPECT_EQ(probe_.releases(), 2);
  EXPECT_EQ(probe_.runs(), 0);
}

TEST_F(WorkItemsTest, AnItemThatThrowsIsLoggedAndTheExceptionStaysInTheModule) {
  test::LogCapture log;
  WorkItemPtr item = qv::framework::make_task([] { throw std::runtime_error("the work failed"); });
  // Execute catches the exception and logs it under "qv::framework::task".
  EXPECT_NO_THROW(item->Execute());
  EXPECT_TRUE(log.Has("qv::framework::task", "exception: the work failed"));
}

TEST_F(WorkItemsTest, AnAcceptedItemRunsOnceLaterAndIsReleasedByTheQueue) {
  EXPECT_EQ(qv::framework::post(agent_.event_queue(), u"Accepted", WorkItemPtr(probe_.NewItem())), 0u);
  // post only queues the item.
  EXPECT_EQ(probe_.runs(), 0) << "nothing runs inside the post";
  agent_.RunUntilIdle();
  EXPECT_EQ(probe_.runs(), 1);
  EXPECT_EQ(probe_.releases(), 1);
}

struct Target {
  std::vector<std::string> calls;
  void Plain() { calls.push_back("plain"); }
  bool Answering() {
    calls.push_back("bool");
    return true;
  }
  void WithArgument(const std::string& argument) { calls.push_back("arg " + argument); }
};

TEST_F(WorkItemsTest, BoundMembersAndClosuresRunWhenExecuted) {
  Target target;
  std::string argument = "first";
  std::vector<WorkItemPtr> items;
  items.push_back(qv::framework::make_task(&target, &Target::Plain));
  items.push_back(qv::framework::make_task(&target, &Target::Answering));
  items.push_back(qv::framework::make_task([&target] { target.calls.push_back("closure"); }));
  // The item classes can be built directly and handed to WorkItemPtr. EqWorkItemMember1 stores its
  // own copy of the argument.
  items.push_back(WorkItemPtr(new EqWorkItemMember0<Target>(&target, &Target::Plain)));
  items.push_back(WorkItemPtr(new EqWorkItemMember1<Target, std::string>(&target, argument, &Target::WithArgument)));
  argument = "changed later";  // the item keeps the copy it was made with
  for (auto& item : items) item->Execute();
  // Items run in vector order. Answering's bool result is dropped.
  EXPECT_THAT(target.calls, ElementsAre("plain", "bool", "closure", "plain", "arg first"));
}

// Records the queue calls a timer holder makes, in order. A handle in `running` has a run in progress
// on another thread: waiting for it without a limit is a call the test looks for, waiting with none
// answers 1460.
class RecordingQueue final : public IEventQueue {
 public:
  std::vector<std::string> calls;
  std::set<EqHandle> running;

  // Entries these tests never use answer 50, a nonzero result.
  uint32_t Post(const char16_t*, EqHandle*, EqWorkItem**, uint32_t, uint32_t, void*) override { return 50; }
  uint32_t Reserved1() override { return 50; }
  uint32_t Reserved2() override { return 50; }
  uint32_t PostWithHandle(const char16_t*, EqHandle*, EqWorkItem**, uint32_t, uint32_t, void*) override { return 50; }
  uint32_t CreateTimer(const char16_t*, EqHandle* out, uint32_t, int32_t, EqWorkItem** item, uint32_t, uint32_t,
                       void*) override {
    // Releases the item at once and nulls the caller's pointer, so the queue owns it from here on.
    ReleaseWorkItem(*item);
    *item = nullptr;
    *out = ++next_;
    calls.push_back("create " + std::to_string(*out));
    return 0;
  }
  uint32_t Reserved5() override { return 50; }
  uint32_t Wait(EqHandle handle, int32_t timeout) override {
    calls.push_back("wait " + std::to_string(handle) + " " + std::to_string(timeout));
    // Only a zero-timeout wait on a handle in `running` answers 1460. A -1 wait always succeeds,
    // which stands for a blocking wait that finished.
    return timeout == 0 && running.contains(handle) ? 1460 : 0;
  }
  uint32_t Cancel(EqHandle handle) override {
    calls.push_back("cancel " + std::to_string(handle));
    return 0;
  }
  uint32_t Close(EqHandle handle) override {
    calls.push_back("close " + std::to_string(handle));
    return 0;
  }
  uint32_t Reserved9() override { return 50; }
  uint32_t Reserved10() override { return 50; }
  uint32_t CreateSerialExecutor(ISerialExecutor**) override { return 50; }
  uint32_t DestroySerialExecutor(ISerialExecutor*) override { return 50; }

 private:
  // Pre-incremented, so the first timer gets handle 1.
  EqHandle next_ = 0;
};

TEST(TimerHolderTest, EmptyingCancelsWaitsWithoutLimitAndClosesInThatOrder) {
  RecordingQueue queue;
  {
    qv::framework::timer_holder empty;
    empty.reset();
    // A handle of 0 counts as no timer.
    qv::framework::timer_holder none(&queue, 0);
  }
  EXPECT_THAT(queue.calls, IsEmpty()) << "a holder without a timer makes no queue call";

  qv::framework::timer_holder timer;
  qv::framework::start_timer(queue, u"T", 10, kEqNoPeriod, qv::framework::make_task([] {}), timer);
  // Starting again on the same holder ends timer 1 before creating timer 2, as the expected order
  // shows.
  qv::framework::start_timer(queue, u"T", 10, kEqNoPeriod, qv::framework::make_task([] {}), timer);
  // The move takes the handle, so `timer` becomes empty and `moved.reset()` is what ends timer 2.
  qv::framework::timer_holder moved(std::move(timer));
  EXPECT_FALSE(timer);
  moved.reset();
  EXPECT_THAT(queue.calls, ElementsAre("create 1", "cancel 1", "wait 1 -1", "close 1", "create 2", "cancel 2",
                                       "wait 2 -1", "close 2"))
      << "restarting ends the old timer before the new one is made";
}

TEST(RestartableTimerTest, StartingAgainCancelsWithoutWaitingAndOnlyResetWaits) {
  RecordingQueue queue;
  qv::framework::restartable_timer timer;
  const auto start = [&] { timer.start(queue, u"T", 10, qv::framework::make_task([] {})); };
  start();
  queue.running.insert(1);  // its run began on another thread, which may be waiting for the caller
  // Cancels 1, and the zero wait answers 1460, so handle 1 is kept aside rather than closed, and
  // timer 2 is created.
  start();
  queue.running.clear();
  // Retries the kept handle 1, which now finishes, so it is closed. It then ends 2 with a zero
  // wait before creating 3.
  start();
  // Only reset waits without limit (-1).
  timer.reset();
  EXPECT_THAT(queue.calls, ElementsAre("create 1", "cancel 1", "wait 1 0", "create 2",  // 1 still runs: kept
                                       "cancel 2", "wait 1 0", "close 1", "wait 2 0", "close 2", "create 3", "cancel 3",
                                       "wait 3 -1", "close 3"));
}

}  // namespace
