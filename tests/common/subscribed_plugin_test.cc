// A watched component: its sink is unregistered before the component is given back, also when the
// component refused the registration.

#include "common/subscribed_plugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/agent.h"

namespace {

using ::testing::ElementsAre;

constexpr const char16_t* kName = u"test.component";

// Register and Unregister share one signature, so subscribe can take one as the registering call
// and the other as its undoing.
class IWatched {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}");
  virtual uint32_t Register(int* sink, int tag) = 0;
  virtual uint32_t Unregister(int* sink, int tag) = 0;

 protected:
  // The destructor is protected and non-virtual, so no code can delete a component through an
  // IWatched pointer.
  ~IWatched() = default;
};

// Records each call with how many gets of it the component manager counts as outstanding then.
class Watched final : public IWatched {
 public:
  Watched(agent::ComponentManager& components, uint32_t answer) : components_(components), answer_(answer) {}
  // The comma operator records the call and then returns answer_, so the test parameter decides
  // whether the registration is accepted (0) or refused (87).
  uint32_t Register(int* sink, int tag) override { return Record("register", sink, tag), answer_; }
  uint32_t Unregister(int* sink, int tag) override { return Record("unregister", sink, tag), 0; }
  std::vector<std::string> calls;

 private:
  // Each entry reads as "what sink tag held N", where N is the count of the component's
  // outstanding gets at that moment.
  void Record(const std::string& what, int* sink, int tag) {
    calls.push_back(what + " " + std::to_string(*sink) + " " + std::to_string(tag) + " held " +
                    std::to_string(components_.Outstanding(kName)));
  }
  agent::ComponentManager& components_;
  uint32_t answer_;
};

class SubscribedPluginTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  agent::Agent agent_{agent::Mode::kManual};
  // Declared after agent_, so it is built once the agent exists and can keep a reference to its
  // component manager.
  Watched component_{agent_.components(), GetParam()};
};

TEST_P(SubscribedPluginTest, UnregistersWithTheSameArgumentsBeforeGivingTheComponentBack) {
  int sink = 5;
  agent_.components().Register(kName, {{IWatched::iid, static_cast<IWatched*>(&component_)}});
  {
    qv::framework::subscribed_plugin<IWatched> watched;
    ASSERT_EQ(watched.get(&agent_.components(), kName), 0u);
    // subscribe passes the Register answer straight back, refusal included.
    EXPECT_EQ(watched.subscribe(&IWatched::Register, &IWatched::Unregister, &sink, 7), GetParam());
    watched.reset();
    EXPECT_FALSE(watched);
    watched.reset();  // nothing more
  }
  // Both calls have the same sink and tag and "held 1", so unregistering happens while the
  // component is still held, also when the registration was refused; the second reset added no
  // call.
  EXPECT_THAT(component_.calls, ElementsAre("register 5 7 held 1", "unregister 5 7 held 1"));
  EXPECT_EQ(agent_.components().Outstanding(kName), 0u);
  agent_.components().Unregister(kName);
}

// Names each instance by its parameter, so 87 appears as "Refused" in test output.
INSTANTIATE_TEST_SUITE_P(Answers, SubscribedPluginTest, ::testing::Values(0u, 87u),
                         [](const auto& info) { return info.param == 0 ? "Accepted" : "Refused"; });

TEST(SubscribedPluginHolderTest, AComponentThatCannotBeHadIsNeitherSubscribedNorGivenBack) {
  agent::Agent agent(agent::Mode::kManual);
  qv::framework::subscribed_plugin<IWatched> watched;
  // A failed get leaves nothing to give back, so reset must not release anything.
  EXPECT_EQ(watched.get(&agent.components(), u"missing"), 1168u);
  watched.reset();
  // A clean shutdown shows the manager saw no give-back without a matching get.
  EXPECT_TRUE(agent.Shutdown().clean()) << "no give-back without a get";
}

}  // namespace
