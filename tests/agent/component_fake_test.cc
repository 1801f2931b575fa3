// The base of the component fakes: the unregistration contract they keep for the product, and the
// leak check they cannot forget.

#include "agent/components/component_fake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "agent/agent.h"
#include "text_matchers.h"

namespace agent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A fake with two kinds of sinks, as a component with an observer and a callback would have.
class TwoSinksFake final : public ComponentFake {
 public:
  explicit TwoSinksFake(Timeline& timeline) : ComponentFake(timeline, u"test.fake") {}
  std::vector<PluginInterface> Interfaces() override { return {}; }

  SinkRegistry<int*> observers{*this};
  SinkRegistry<int*> callbacks{*this, u"callback"};
};

class ComponentFakeTest : public ::testing::Test {
 protected:
  Agent agent_{Mode::kManual};
  TwoSinksFake fake_{agent_.timeline()};
  int first_ = 1;
  int second_ = 2;
};

TEST_F(ComponentFakeTest, SinksLeftRegisteredAreLeaksNamingTheComponentAndTheirKind) {
  EXPECT_EQ(fake_.observers.Add(&first_), 0u);
  EXPECT_EQ(fake_.observers.Add(&first_), 87u) << "registered twice";
  EXPECT_EQ(fake_.observers.Add(nullptr), 87u);
  fake_.observers.Add(&second_);
  fake_.callbacks.Add(&first_);
  EXPECT_THAT(fake_.Leaks(), ElementsAre(u"test.fake: 2 observer(s) never unregistered",
                                         u"test.fake: 1 callback(s) never unregistered"));
  EXPECT_EQ(fake_.observers.Remove(&first_), 0u);
  EXPECT_EQ(fake_.observers.Remove(&first_), 1168u);
  fake_.observers.Remove(&second_);
  fake_.callbacks.Remove(&first_);
  EXPECT_THAT(fake_.Leaks(), IsEmpty());
}

TEST_F(ComponentFakeTest, ASinkUnregisteredDuringADeliveryIsNotCalledAfterwards) {
  fake_.observers.Add(&first_);
  fake_.observers.Add(&second_);
  std::vector<int> called;
  fake_.observers.ForEach([&](int* sink) {
    called.push_back(*sink);
    // The first sink's owner unregisters itself and the second one from inside its callback.
    if (sink == &first_) {
      EXPECT_EQ(fake_.observers.Remove(&first_), 0u) << "no wait for the calling thread's own delivery";
      fake_.observers.Remove(&second_);
    }
  });
  EXPECT_THAT(called, ElementsAre(1));
}

TEST_F(ComponentFakeTest, UnregisteringWaitsForADeliveryRunningOnAnotherThread) {
  fake_.observers.Add(&first_);
  std::promise<void> entered;
  std::promise<void> go;
  std::atomic<bool> removed{false};
  bool removed_during_delivery = true;
  std::thread component([&] {
    fake_.observers.ForEach([&](int*) {
      entered.set_value();
      go.get_future().wait();
      for (int i = 0; i < 100'000 && !removed.load(); ++i) std::this_thread::yield();
      removed_during_delivery = removed.load();
    });
  });
  entered.get_future().wait();
  std::thread product([&] {
    fake_.observers.Remove(&first_);
    removed.store(true);
  });
  go.set_value();
  product.join();
  component.join();
  EXPECT_FALSE(removed_during_delivery) << "Remove returned while the delivery still ran";
}

}  // namespace
}  // namespace agent
