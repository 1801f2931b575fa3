// Events set by one party and waited for by another: set for good once set, and a set from another
// thread wakes a waiter.

#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A wait of zero only checks the state; the twenty-millisecond wait shows that an unset event lets
// the wait run out and return false instead of blocking.
TEST(EventTest, ANewEventIsNotSetAndAWaitEndsAtItsTimeOut) {
  const platform::OwnedEvent event;
  ASSERT_TRUE(event);
  ASSERT_NE(event.handle(), nullptr);
  EXPECT_FALSE(event.Wait(milliseconds(0)));
  EXPECT_FALSE(event.Wait(milliseconds(20)));
}

TEST(EventTest, OnceSetItStaysSetForEveryWait) {
  const platform::OwnedEvent event;
  ASSERT_TRUE(platform::SetEvent(event.handle()));
  EXPECT_TRUE(event.Wait(milliseconds(0)));
  EXPECT_TRUE(event.Wait(milliseconds(0))) << "a manual-reset event: a wait does not reset it";
  EXPECT_TRUE(platform::SetEvent(event.handle())) << "setting it again is harmless";
  EXPECT_TRUE(event.Wait(milliseconds(0)));
}

TEST(EventTest, EventsAreIndependent) {
  const platform::OwnedEvent first;
  const platform::OwnedEvent second;
  ASSERT_NE(first.handle(), second.handle());
  ASSERT_TRUE(platform::SetEvent(second.handle()));
  EXPECT_FALSE(first.Wait(milliseconds(0)));
  EXPECT_TRUE(second.Wait(milliseconds(0)));
}

TEST(EventTest, ANullHandleNamesNoEvent) { EXPECT_FALSE(platform::SetEvent(nullptr)); }

// The setter may finish before any waiter begins to wait, and all three are still expected to
// wake, because a set event stays set.
TEST(EventTest, ASetFromAnotherThreadWakesEveryWaiter) {
  const platform::OwnedEvent event;
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      // The one-minute limit only keeps a broken event from hanging the test; a false return
      // leaves woken short of three.
      if (event.Wait(milliseconds(60'000))) ++woken;
    });
  }
  std::thread setter([&] { EXPECT_TRUE(platform::SetEvent(event.handle())); });
  setter.join();
  for (std::thread& waiter : waiters) waiter.join();
  // woken is atomic because the three waiters may increment it at the same time.
  EXPECT_EQ(woken.load(), 3);
}

}  // namespace
