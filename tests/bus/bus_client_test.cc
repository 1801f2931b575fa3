// The bus client against the bus library stand-in, loaded by the agent beside the test program as
// the suite's agent loads it: finding the library, opening buses, private buses kept and destroyed,
// subscriptions, the typed readers and the data-breach alert bus. The agent's leak check at the end
// of each test counts the messages the bus still holds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/agent.h"
#include "bus/bus.h"
#include "bus/domains_leaks_bus.h"
#include "bus/message.h"
#include "bus/subscription.h"
#include "bus/user_sid.h"
#include "common/product_info_binding.h"
#include "host/errors.h"
#include "support/built_files.h"
#include "support/log_capture.h"

namespace {

using dmns_leaks::DomainsLeaksBus;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// There is no agent in this test, so nothing has loaded the bus library yet. open_bus must answer
// null for both the default bus and a named one without loading the library. NotifyAlertExpired
// reports false because there is no bus to post on.
TEST(OpenBusWithoutLibraryTest, AnswersNullAndDoesNotLoadTheLibrary) {
  ASSERT_FALSE(platform::Library::IfLoaded(u"orvane.dll")) << "nothing in this test loaded it";
  EXPECT_EQ(msgbus::open_bus(nullptr), nullptr);
  EXPECT_EQ(msgbus::open_bus(DomainsLeaksBus::kName), nullptr);
  EXPECT_FALSE(platform::Library::IfLoaded(u"orvane.dll"));
  EXPECT_FALSE(DomainsLeaksBus::NotifyAlertExpired());
}

// Each test gets its own agent. TearDown shuts the agent down and requires a report with no leaked
// messages and no faults.
class BusClientTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The report is checked only after the test body has ended. A message a test acquires and
    // still holds, or any fault, fails that test here.
    const agent::ShutdownReport report = agent_.Shutdown();
    EXPECT_THAT(report.leaks, IsEmpty());
    EXPECT_THAT(report.faults, IsEmpty());
  }

  // How the bus library laid out the private bus `name`; null when there is none.
  nlohmann::json Layout(const char* name) {
    const platform::Library library = platform::Library::IfLoaded(u"orvane.dll");
    const auto layout = library.Function<OrvaneBusLayoutFn>("OrvaneBusLayout");
    // If the library is not loaded, or does not export the layout function, there is no layout to
    // report.
    if (layout == nullptr) return nullptr;
    // The function is called twice: first with a null buffer and zero size to learn the size it
    // needs, then again with a buffer of that size.
    const uint32_t size = layout(name, nullptr, 0);
    // A zero size is taken as no layout and answered with null.
    if (size == 0) return nullptr;
    std::string text(size, '\0');
    layout(name, text.data(), size);
    // The size counts a terminating null character, which is dropped before parsing. For example,
    // a size of 3 for "{}" leaves the two characters.
    text.resize(size - 1);
    return nlohmann::json::parse(text);
  }

  agent::Agent agent_;
};

// The default bus opens once the agent has one. The alert bus opens by name only between
// create_owned_bus and the reset of its handle.
TEST_F(BusClientTest, OpensTheDefaultBusAndANamedBusOnlyWhileItExists) {
  ASSERT_TRUE(agent_.bus());
  EXPECT_EQ(msgbus::open_bus(nullptr), agent_.bus().bus());
  EXPECT_EQ(msgbus::open_bus(DomainsLeaksBus::kName), nullptr);
  // The owned handle keeps the private bus alive. Its name comes from the definition.
  msgbus::owned_bus alerts = msgbus::create_owned_bus(DomainsLeaksBus::Definition());
  ASSERT_TRUE(alerts);
  EXPECT_EQ(alerts.name(), "rift_alert");
  msgbus::ibus* opened = msgbus::open_bus(DomainsLeaksBus::kName);
  ASSERT_NE(opened, nullptr);
  // The private bus is a different object from the agent's default bus and carries its own
  // channel.
  EXPECT_NE(opened, agent_.bus().bus());
  EXPECT_NE(opened->core()->get_channel("rift_alert"), nullptr);
  alerts.reset();
  EXPECT_EQ(msgbus::open_bus(DomainsLeaksBus::kName), nullptr) << "the bus went with its handle";
  alerts.reset();  // an empty handle destroys nothing
}

// The product folder is set before the bus is created, so the definition takes it as its one wide
// string. The layout then shows the defined flags, one channel, one binding to the alert pipe and
// no routes.
TEST_F(BusClientTest, TheAlertBusIsLaidOutAsDefinedWithTheProductsFolder) {
  const std::u16string folder = u"C:\\Program Files\\Brenwick\\";
  agent_.SetProductText(common::kTextProductFolder, common::kSectionDesktop, folder);
  msgbus::owned_bus alerts = msgbus::create_owned_bus(DomainsLeaksBus::Definition());
  ASSERT_TRUE(alerts);
  const nlohmann::json layout = Layout("rift_alert");
  ASSERT_TRUE(layout.is_object());
  EXPECT_EQ(layout["flags"], 0);
  EXPECT_EQ(layout["channels"], nlohmann::json::array({"rift_alert"}));
  // The endpoint address is spliced in through a JSON dump of PipeName. This escapes the pipe
  // name's backslashes exactly as the layout's JSON does.
  EXPECT_EQ(layout["channel_bindings"], nlohmann::json::parse(R"([{"channel":"rift_alert","binding_flags":3,
      "endpoint_flags":0,"endpoint_address":)" + nlohmann::json(DomainsLeaksBus::PipeName()).dump() +
                                                              "}]"));
  EXPECT_EQ(layout["routes"], nlohmann::json::array());
  // The folder is given as UTF-16, and the layout reports it in UTF-8.
  EXPECT_EQ(layout["wide_strings"], nlohmann::json::array({agent::ToUtf8(folder)}));
}

TEST_F(BusClientTest, WithoutTheProductsFolderTheBusGetsNoWideString) {
  // With no folder text at all, the list of wide strings is empty rather than holding an empty
  // string.
  agent_.SetProductText(common::kTextProductFolder, common::kSectionDesktop, std::nullopt);
  msgbus::owned_bus alerts = msgbus::create_owned_bus(DomainsLeaksBus::Definition());
  ASSERT_TRUE(alerts);
  EXPECT_EQ(Layout("rift_alert")["wide_strings"], nlohmann::json::array());
}

TEST_F(BusClientTest, MovingOverAnOwnedBusDestroysTheTargetsBusFirst) {
  msgbus::owned_bus first = msgbus::create_owned_bus({.name = "first", .channels = {"c"}});
  msgbus::owned_bus second = msgbus::create_owned_bus({.name = "second", .channels = {"c"}});
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // A private bus whose name is already in use is refused, which answers an empty handle.
  EXPECT_FALSE(msgbus::create_owned_bus({.name = "first"})) << "the name is taken";
  // Move assignment destroys the target's bus "first" before taking over "second". The next line
  // shows that "first" no longer opens.
  first = std::move(second);
  EXPECT_EQ(msgbus::open_bus("first"), nullptr);
  EXPECT_NE(msgbus::open_bus("second"), nullptr);
  EXPECT_EQ(first.name(), "second");
  EXPECT_FALSE(second);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
  first.reset();
  EXPECT_EQ(msgbus::open_bus("second"), nullptr);
}

// create stops at the first failing step and leaves the object empty. Each step has its own code:
// kModNotFound for a missing library file, kNotFound from the library for an unknown object name,
// and kNoInterface for an object without the bus interface.
TEST_F(BusClientTest, AnExportedObjectHoldsNothingWhenAStepFails) {
  ExportedObject<msgbus::imsgbus> object;
  EXPECT_EQ(object.create(test::BuiltFile(test::LibraryFile(u"no-such-library.dll")), u"msgbus"), winerr::kModNotFound);
  EXPECT_FALSE(object);
  EXPECT_EQ(object.create(msgbus::bus_library_path(), u"nothing"), winerr::kNotFound) << "the library's own answer";
  EXPECT_FALSE(object);
  // The product-information library makes objects, but none answers the bus's interface.
  EXPECT_EQ(object.create(test::BuiltFile(test::LibraryFile(u"tiberon.dll")), u"productinfo"), winerr::kNoInterface);
  EXPECT_FALSE(object);
  ASSERT_EQ(object.create(msgbus::bus_library_path(), u"msgbus"), winerr::kSuccess);
  // Only a successfully created object can be used; asking it for the default bus gives a non-null
  // bus.
  EXPECT_NE(object->get_bus(nullptr), nullptr);
  object.release();
  EXPECT_FALSE(object);
}

TEST_F(BusClientTest, ASubscriptionHearsItsChannelUntilClosed) {
  msgbus::ibus* bus = msgbus::open_bus(nullptr);
  ASSERT_NE(bus, nullptr);
  // A null channel yields an empty subscription.
  EXPECT_FALSE(msgbus::make_subscription({bus, nullptr}));
  msgbus::subscription subscription =
      msgbus::make_subscription({bus, bus->core()->get_channel(agent::kFirewallChannel)});
  ASSERT_TRUE(subscription);
  struct Heard {
    int count = 0;
  } heard;
  // subscribe answers 0 here. The handler receives the context pointer given as the last argument,
  // here the Heard counter.
  ASSERT_EQ(msgbus::subscribe(
                subscription, [](msgbus::imessage*, void* context) { ++static_cast<Heard*>(context)->count; }, &heard),
            0u);
  agent_.bus().Post(agent::kFirewallChannel, {{"module", std::string("nobody")}});
  // The count is read straight after Post, so the test expects the default bus to deliver before
  // Post returns.
  EXPECT_EQ(heard.count, 1);
  msgbus::subscription moved = std::move(subscription);
  agent_.bus().Post(agent::kFirewallChannel, {{"module", std::string("nobody")}});
  EXPECT_EQ(heard.count, 2) << "moving keeps it open";
  moved.close();
  // After close, posts on the channel no longer reach the handler.
  agent_.bus().Post(agent::kFirewallChannel, {{"module", std::string("nobody")}});
  EXPECT_EQ(heard.count, 2);
}

TEST_F(BusClientTest, TypedReadersTreatOtherTypesEmptyKeysAndEmptyBlocksAsAbsent) {
  // The message_ptr holds the message. The agent's leak check at TearDown counts any message the
  // bus still holds.
  const msgbus::message_ptr message = msgbus::acquire_message(msgbus::open_bus(nullptr));
  ASSERT_TRUE(message);
  const uint8_t bytes[] = {1, 2, 3};
  message->set_string("text", "hello");
  message->set_int32("number", -7);
  message->set_binary("block", bytes, sizeof bytes);
  message->set_binary("empty", bytes, 0);
  message->set_string("", "nameless");
  // The values are read only after commit.
  message->commit();
  {
    msgbus::imessage* m = message.get();
    EXPECT_EQ(msgbus::read_string(m, "text"), "hello");
    EXPECT_EQ(msgbus::read_int32(m, "number"), -7);
    const auto block = msgbus::read_binary(m, "block");
    ASSERT_TRUE(block);
    EXPECT_THAT(*block, ElementsAre(1, 2, 3));
    // Every reader of a key of another type, or absent, or empty.
    for (const char* key : {"text", "number", "block", "empty", "missing", ""}) {
      const std::string name = key;
      EXPECT_EQ(msgbus::read_string(m, key).has_value(), name == "text") << "string " << name;
      EXPECT_EQ(msgbus::read_int32(m, key).has_value(), name == "number") << "int32 " << name;
      EXPECT_EQ(msgbus::read_binary(m, key).has_value(), name == "block") << "binary " << name;
    }
    // A null message or a null key answers empty instead of failing.
    EXPECT_FALSE(msgbus::read_string(nullptr, "text"));
    EXPECT_FALSE(msgbus::read_int32(m, nullptr));
  }
}

TEST_F(BusClientTest, TheAlertPipeIsNamedOnceAfterTheUsersSid) {
  std::error_code error;
  const std::string sid = msgbus::user_sid_string(error);
  EXPECT_FALSE(error) << error.message();
  // The SID string must start with "S-1-"; rfind at position 0 tests that prefix.
  EXPECT_EQ(sid.rfind("S-1-", 0), 0u) << sid;
  std::vector<const std::string*> names(8);
  std::vector<std::thread> threads;
  // Eight threads call PipeName at once, and each keeps the address of the string it got. Equal
  // addresses show one shared string for the process, not equal copies.
  for (auto& name : names) threads.emplace_back([&name] { name = &DomainsLeaksBus::PipeName(); });
  for (std::thread& thread : threads) thread.join();
  for (const std::string* name : names) EXPECT_EQ(name, names[0]) << "one name for the process";
  // The pipe name is a fixed prefix followed by the user's SID.
  EXPECT_EQ(*names[0], "\\\\.\\PIPE\\local\\msgbus\\qvagent_rift_alert_" + sid);
}

TEST_F(BusClientTest, TheEndOfAnAlertIsPostedOnTheAlertBus) {
  test::LogCapture log;
  // Before the alert bus exists, the call fails and logs the get_bus failure under its own name.
  EXPECT_FALSE(DomainsLeaksBus::NotifyAlertExpired());
  EXPECT_TRUE(log.Has("DomainsLeaksBus::NotifyAlertExpired", "failed get_bus name=rift_alert"));

  // The owned handle lives to the end of the test, so the bus stays open for NotifyAlertExpired.
  msgbus::owned_bus alerts = msgbus::create_owned_bus(DomainsLeaksBus::Definition());
  msgbus::ibus* bus = msgbus::open_bus(DomainsLeaksBus::kName);
  ASSERT_NE(bus, nullptr);
  msgbus::subscription subscription = msgbus::make_subscription({bus, bus->core()->get_channel("rift_alert")});
  struct Heard {
    std::optional<std::string> module, method;
  } heard;
  msgbus::subscribe(
      subscription,
      [](msgbus::imessage* message, void* context) {
        auto* out = static_cast<Heard*>(context);
        out->module = msgbus::read_string(message, msgbus::keys::kModule);
        out->method = msgbus::read_string(message, msgbus::keys::kMethod);
      },
      &heard);
  EXPECT_TRUE(DomainsLeaksBus::NotifyAlertExpired());
  // The handler's results are read only after flush on the alert bus's core.
  bus->core()->flush();
  EXPECT_EQ(heard.module, "rift_alert");
  EXPECT_EQ(heard.method, "expired");
}

}  // namespace
