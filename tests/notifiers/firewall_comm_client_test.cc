// The firewall's request channel on the bus library stand-in: which messages reach which handler,
// and how setting it up fails.

#include "notifiers/network/firewall_comm_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/agent.h"
#include "bus/bus.h"
#include "bus/message.h"
#include "notifiers/network/firewall_comm_exception.h"

namespace {

using agent::MessageBus;
using firewall::comm::client;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every firewall::comm exception reports this text from what(), whatever its id or message. The
// last test checks it on both the thrown error and a copy of it.
constexpr const char* kWhat = "firewall::comm::exception. Check id member for the type of exception.";

// Which handler saw which message (by its "tag").
struct Seen {
  // Entries are "<handler number>:<tag>" from Record, or the bare tag from a reply waiter, in the
  // order the handlers ran.
  std::vector<std::string> calls;
};

// Each handler number gets its own function, so one context can record several registrations and
// still tell which registration got each message. A message without a string "tag" is recorded as
// "?".
template <int kHandler>
void Record(msgbus::imessage* message, void* context) {
  static_cast<Seen*>(context)->calls.push_back(std::to_string(kHandler) + ":" +
                                               msgbus::read_string(message, "tag").value_or("?"));
}

// TearDown requires the agent to shut down with no leaks, so a client or handler left behind by a
// test makes that test fail.
class FirewallCommClientTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_THAT(agent_.Shutdown().leaks, IsEmpty()); }

  void Post(MessageBus::Values values) { agent_.bus().Post(agent::kFirewallChannel, values); }

  // Gives a message the three string keys a method handler needs. Tests that probe missing or
  // wrongly typed keys build their values directly instead.
  static MessageBus::Values Message(const std::string& tag, const std::string& module, const std::string& method) {
    return {{"tag", tag}, {"module", module}, {"method", method}};
  }

  agent::Agent agent_;
};

TEST_F(FirewallCommClientTest, MessagesReachTheHandlerOfTheirMethodOrTheCatchAll) {
  Seen seen;
  std::unique_ptr<client> channel = client::create(msgbus::open_bus(nullptr));
  channel->register_method("alert", &Record<1>, &seen);
  Post(Message("a", "firewall", "alert"));
  Post(Message("b", "firewall", "unknown"));  // no catch-all yet: nowhere
  channel->register_method("*", &Record<2>, &seen);
  Post(Message("c", "firewall", "unknown"));
  // An exact method registration wins over the catch-all, so "d" goes to handler 1 and not to 2,
  // although both are registered.
  Post(Message("d", "firewall", "alert"));
  channel->register_method("alert", &Record<3>, &seen);  // the second registration replaces the first
  Post(Message("e", "firewall", "alert"));
  EXPECT_THAT(seen.calls, ElementsAre("1:a", "2:c", "1:d", "3:e"));
}

TEST_F(FirewallCommClientTest, OtherModulesMissingKeysAndRepliesNeverReachAMethodHandler) {
  Seen seen;
  std::unique_ptr<client> channel = client::create(msgbus::open_bus(nullptr));
  channel->register_method("*", &Record<1>, &seen);
  channel->register_method("alert", &Record<2>, &seen);
  // The module must equal "firewall" exactly. A longer name here, or a different case on the next
  // line, is not routed even to the catch-all.
  Post(Message("longer", "firewall2", "alert"));
  Post(Message("case", "Firewall", "alert"));
  Post({{"tag", std::string("no method")}, {"module", std::string("firewall")}});
  Post({{"tag", std::string("no module")}, {"method", std::string("alert")}});
  // The method must be a string. An int32 method is treated like a missing one.
  Post({{"tag", std::string("int method")}, {"module", std::string("firewall")}, {"method", int32_t{4}}});
  // A string token marks the message as a reply. With nobody waiting for "nobody waits", it is
  // dropped and never reaches the catch-all.
  Post({{"tag", std::string("reply")},
        {"module", std::string("firewall")},
        {"method", std::string("alert")},
        {"async_send_response_token", std::string("nobody waits")}});
  // A token of another type also keeps the message away from every method handler.
  Post({{"tag", std::string("int token")},
        {"module", std::string("firewall")},
        {"method", std::string("alert")},
        {"async_send_response_token", int32_t{1}}});
  EXPECT_THAT(seen.calls, IsEmpty());
}

TEST_F(FirewallCommClientTest, ARepliesTokenReachesWhoWaitsForItOnce) {
  struct Waiter final : firewall::comm::reply_handler {
    explicit Waiter(Seen& seen) : seen(seen) {}
    void on_reply(msgbus::imessage* reply) override {
      seen.calls.push_back(msgbus::read_string(reply, "tag").value_or("?"));
    }
    Seen& seen;
  };
  Seen seen;
  std::unique_ptr<client> channel = client::create(msgbus::open_bus(nullptr));
  // The catch-all is registered so that a reply wrongly passed to method handlers would show up as
  // "1:r".
  channel->register_method("*", &Record<1>, &seen);
  channel->await_reply("t1", std::make_unique<Waiter>(seen));
  const MessageBus::Values reply = {{"tag", std::string("r")},
                                    {"module", std::string("firewall")},
                                    {"method", std::string("answer")},
                                    {"async_send_response_token", std::string("t1")}};
  Post(reply);
  // The waiter for "t1" is gone after its first reply, so this copy reaches neither it nor the
  // catch-all.
  Post(reply);  // already answered: dropped
  EXPECT_THAT(seen.calls, ElementsAre("r"));
  channel->await_reply("t2", std::make_unique<Waiter>(seen));
  // clear is called while the waiter for "t2" is still pending. It also removes the catch-all, so
  // the alert posted next reaches no handler.
  channel->clear();
  Post(Message("after clear", "firewall", "alert"));
  EXPECT_THAT(seen.calls, ElementsAre("r"));
}

TEST_F(FirewallCommClientTest, SettingUpFailsWithTheDetailInTheMessage) {
  // A bus that serves no firewall channel.
  msgbus::owned_bus other = msgbus::create_owned_bus({.name = "other", .channels = {"elsewhere"}});
  ASSERT_TRUE(other);
  const struct {
    msgbus::ibus* bus;
    std::u16string message;
  } kCases[] = {
      {nullptr, u"firewall::comm::initialization_error (msgbus missing)"},
      {msgbus::open_bus("other"), u"firewall::comm::initialization_error (failed to get channel)"},
  };
  // Each case must throw initialization_error. A normal return is reported by ADD_FAILURE, and any
  // other exception escapes and fails the test.
  for (const auto& c : kCases) {
    try {
      client::create(c.bus);
      ADD_FAILURE() << "nothing thrown";
    } catch (const firewall::comm::initialization_error& e) {
      // Both setup failures carry id 1 and differ only in their message.
      EXPECT_EQ(e.id(), 1u);
      EXPECT_EQ(e.message(), c.message);
      EXPECT_STREQ(e.what(), kWhat);
      // Copying into the base exception type keeps the same message object and the same what()
      // text.
      const firewall::comm::exception copy = e;
      EXPECT_EQ(&copy.message(), &e.message()) << "copies share the message";
      EXPECT_STREQ(copy.what(), kWhat);
    }
  }
}

}  // namespace
