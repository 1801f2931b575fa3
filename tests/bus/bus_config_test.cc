// A bus definition as the bus library walks it while it creates the bus.

#include "bus/bus_config.h"

#include <gtest/gtest.h>

#include <string>

#include "bus/domains_leaks_bus.h"

namespace {

using msgbus::bus_config;
using msgbus::bus_definition;

// bus_config is walked with cursor calls. The caller starts the index at 0, and each successful
// next_* call fills its outputs and advances the index. A call returns false once the entries run
// out.
TEST(BusConfigTest, TheAlertBusHasOneChannelOneBindingAndNoRoute) {
  const bus_definition definition = dmns_leaks::DomainsLeaksBus::Definition();
  bus_config config(definition, {});
  uint32_t index = 0;
  const char* name = nullptr;
  ASSERT_TRUE(config.next_channel(&index, &name));
  EXPECT_STREQ(name, "rift_alert");
  // After the first channel the index is 1, which points past the entry just returned.
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(config.next_channel(&index, &name));

  index = 0;
  const char* channel = nullptr;
  const char* address = nullptr;
  // Both flags start at 7 so the test can see them overwritten with 3 and 0.
  uint32_t binding_flags = 7, endpoint_flags = 7;
  ASSERT_TRUE(config.next_channel_binding(&index, &channel, &address, &binding_flags, &endpoint_flags));
  EXPECT_STREQ(channel, "rift_alert");
  EXPECT_EQ(address, dmns_leaks::DomainsLeaksBus::PipeName());
  EXPECT_EQ(binding_flags, 3u);
  EXPECT_EQ(endpoint_flags, 0u);
  EXPECT_FALSE(config.next_channel_binding(&index, &channel, &address, &binding_flags, &endpoint_flags));

  index = 0;
  const char* outs[4] = {};
  uint32_t route_flags = 0;
  EXPECT_FALSE(config.next_route(&index, &outs[0], &outs[1], &route_flags, &endpoint_flags, &outs[2], &outs[3]));
  // A failed next_route leaves the index at 0.
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(config.flags(), 0u);
}

// Bindings are flattened across the endpoints in order, and each carries its own endpoint's
// address and flags. Binding "c" is listed although "c" is not among the channels.
TEST(BusConfigTest, BindingsAndRoutesRunAcrossEndpointsInOrder) {
  const bus_definition definition{
      .name = "b",
      .flags = 9,
      .channels = {"a", "b"},
      .endpoints = {{.address = "pipe1", .flags = 1, .bindings = {{"a", 10}, {"b", 11}}, .routes = {}},
                    {.address = "pipe2", .flags = 2, .bindings = {{"c", 12}}, .routes = {{"r", 5, "there"}}}}};
  // The second constructor argument supplies the wide strings that next_wide_string walks.
  bus_config config(definition, {u"C:\\Product\\"});
  const struct {
    const char* channel;
    const char* address;
    uint32_t binding_flags;
    uint32_t endpoint_flags;
  } kBindings[] = {{"a", "pipe1", 10, 1}, {"b", "pipe1", 11, 1}, {"c", "pipe2", 12, 2}};
  uint32_t index = 0;
  for (const auto& expected : kBindings) {
    const char* channel = nullptr;
    const char* address = nullptr;
    uint32_t binding_flags = 0, endpoint_flags = 0;
    ASSERT_TRUE(config.next_channel_binding(&index, &channel, &address, &binding_flags, &endpoint_flags));
    EXPECT_STREQ(channel, expected.channel);
    EXPECT_STREQ(address, expected.address);
    EXPECT_EQ(binding_flags, expected.binding_flags);
    EXPECT_EQ(endpoint_flags, expected.endpoint_flags);
  }
  // Three bindings over two endpoints leave the index at 3.
  EXPECT_EQ(index, 3u);

  index = 0;
  const char *name = nullptr, *address = nullptr, *route_name = nullptr, *target = nullptr;
  uint32_t route_flags = 0, endpoint_flags = 0;
  // The route's name comes back both as name and as route_name, together with its endpoint's
  // address and flags.
  ASSERT_TRUE(config.next_route(&index, &name, &address, &route_flags, &endpoint_flags, &route_name, &target));
  EXPECT_STREQ(name, "r");
  EXPECT_STREQ(address, "pipe2");
  EXPECT_EQ(route_flags, 5u);
  EXPECT_EQ(endpoint_flags, 2u);
  EXPECT_STREQ(route_name, "r");
  EXPECT_STREQ(target, "there");
  EXPECT_FALSE(config.next_route(&index, &name, &address, &route_flags, &endpoint_flags, &route_name, &target));

  index = 0;
  const char16_t* text = nullptr;
  ASSERT_TRUE(config.next_wide_string(&index, &text));
  EXPECT_EQ(std::u16string(text), u"C:\\Product\\");
  EXPECT_FALSE(config.next_wide_string(&index, &text));
  EXPECT_EQ(config.flags(), 9u);
}

// QueryInterface answers the same ibus_config2 pointer for the base, ibus_config and ibus_config2
// ids, and null for any other id.
TEST(BusConfigTest, AnswersItsThreeIdsOnly) {
  const bus_definition definition;
  bus_config config(definition, {});
  for (const qv::Guid& iid : {IQvBaseInterface::iid, msgbus::ibus_config::iid, msgbus::ibus_config2::iid}) {
    EXPECT_EQ(config.QueryInterface(iid), static_cast<msgbus::ibus_config2*>(&config));
  }
  EXPECT_EQ(config.QueryInterface(msgbus::imsgbus::iid), nullptr);
  EXPECT_EQ(config.QueryInterface(msgbus::ibus::iid), nullptr);
}

}  // namespace
