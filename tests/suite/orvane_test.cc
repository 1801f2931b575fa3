// The message bus stand-in, loaded from the build's output folder and driven through its exported
// entry points and interfaces, as the product and the agent drive it. Every test ends by checking
// that no message is left referenced and that the delivery threads ended with the last user.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bus/msgbus.h"
#include "host/qv_base.h"
#include "platform/library.h"
#include "suite/orvane/orvane_diagnostics.h"
#include "support/built_files.h"
#include "support/hang_watchdog.h"

namespace {

using msgbus::ibus_core;
using msgbus::ichannel;
using msgbus::imessage;
using msgbus::isubscription;

// Upper bound handed to RunOrReportHang for each block of threaded steps; a correct bus finishes
// far sooner, so the bound only turns a deadlock into a reported failure instead of a run that
// never ends.
constexpr auto kHangBound = std::chrono::seconds(60);

// A one-shot signal between threads.
class Event {
 public:
  // The flag is written under the mutex before notifying, so a Wait that checks it under the same
  // mutex cannot miss the change; a second Set changes nothing.
  void Set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_all();
  }
  // The predicate form returns at once when Set already happened and rides out spurious wakeups;
  // nothing clears the flag, so every later Wait also returns at once.
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

// Counts arrivals down to zero; Wait returns once it is there. (std::latch is not used: its wait
// can miss the last arrival with the MinGW build's standard library.)
class Latch {
 public:
  // A count of zero or less makes Wait return at once.
  explicit Latch(int count) : count_(count) {}
  void CountDown() {
    std::lock_guard lock(mutex_);
    // The count may go below zero; notification happens on reaching or passing zero, and further
    // CountDown calls keep Wait satisfied.
    if (--count_ <= 0) changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ <= 0; });
  }
  // With a count of N, the first N-1 callers block here and the Nth wakes them all, so N callers
  // only get past this call if all of them are running at the same time.
  void ArriveAndWait() {
    CountDown();
    Wait();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_;
};

// get_string answers nullptr for a "text" that is absent or of another type; both come back as "",
// indistinguishable from an empty string.
std::string TextOf(imessage* message) {
  const char* text = message->get_string("text");
  return text != nullptr ? text : "";
}

// Gives a call that ought to be waiting for the calling callback the time to return wrongly: whether
// it set `returned` meanwhile. Bounded, and it measures nothing: a correct wait makes it run to its end.
bool ReturnedMeanwhile(const std::atomic<bool>& returned) {
  // Stops early the moment `returned` turns true, so a wrong early return is reported after few
  // yields; the final load also catches a store made during the last yield.
  for (int i = 0; i < 100'000 && !returned.load(); ++i) std::this_thread::yield();
  return returned.load();
}

// A committed message whose "text" is `text`; the caller holds its one reference.
imessage* MakeMessage(ibus_core* core, const std::string& text, msgbus::message_callback on_reply = nullptr,
                      void* context = nullptr) {
  // Flags other than 0 are refused, as the default-bus test checks.
  imessage* message = core->acquire_message(0);
  EXPECT_NE(message, nullptr);
  message->set_string("text", text.c_str());
  // The reply callback must be in place before commit: one set after commit is ignored, as the
  // commit test shows.
  if (on_reply != nullptr) message->set_reply_callback(on_reply, context);
  // commit answers 0 on success and freezes the message; only committed messages can be posted or
  // used as replies.
  EXPECT_EQ(message->commit(), 0u);
  return message;
}

// Posts a committed message with `text` on `channel` and gives back the sender's reference.
void Post(ibus_core* core, ichannel* channel, const std::string& text, msgbus::message_callback on_reply = nullptr,
          void* context = nullptr) {
  imessage* message = MakeMessage(core, text, on_reply, context);
  // post takes references of its own for the deliveries, so the sender may release right away.
  EXPECT_EQ(channel->post(message), 0u);
  // Releasing the sender's reference here keeps the teardown check on live messages balanced.
  message->release();
}

// What a callback received, and on which threads.
class Inbox {
 public:
  // Matches msgbus::message_callback; the context must be the Inbox passed to Subscribe or
  // set_reply_callback.
  static void Receive(imessage* message, void* context) { static_cast<Inbox*>(context)->Add(message); }

  // Locked because deliveries to one Inbox can run on several delivery threads at once.
  void Add(imessage* message) {
    std::lock_guard lock(mutex_);
    texts_.insert(TextOf(message));
    threads_.insert(std::this_thread::get_id());
  }
  // Returns a copy taken under the lock, so the caller compares it without holding the mutex.
  std::multiset<std::string> Texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  // Tests pass the main thread's id to show that no delivery ran inside post or flush.
  bool RanOn(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    return threads_.contains(thread);
  }

 private:
  std::mutex mutex_;
  // A multiset, so a message delivered twice shows up as two entries and breaks an equality check.
  std::multiset<std::string> texts_;
  std::set<std::thread::id> threads_;
};

// A configuration holding its own copies of what it answers, so that a test can drop them once
// create_bus returned.
class Config final : public msgbus::ibus_config2 {
 public:
  // Field for field, what next_channel_binding writes to its out parameters.
  struct Binding {
    std::string channel, address;
    uint32_t binding_flags = 0, endpoint_flags = 0;
  };
  struct Route {
    std::string name, address;
    uint32_t route_flags = 0, endpoint_flags = 0;
    std::string route_name, target;
  };

  // ibus_config2 is answered only while answers_wide_strings holds, so a test can present a
  // configuration that offers just the older interface; the base and ibus_config ids always map to
  // the ibus_config view.
  void* QueryInterface(const qv::Guid& iid) override {
    if (iid == msgbus::ibus_config2::iid)
      return answers_wide_strings ? static_cast<msgbus::ibus_config2*>(this) : nullptr;
    if (iid == msgbus::ibus_config::iid || iid == IQvBaseInterface::iid) return static_cast<msgbus::ibus_config*>(this);
    return nullptr;
  }
  uint32_t flags() override { return flag_bits; }
  // `*index` is the bus's cursor: each true answer writes one entry and advances it by one. With
  // unnamed_channel and channels {"c"}: index 0 gives "c", index 1 gives a null name, index 2
  // gives false.
  bool next_channel(uint32_t* index, const char** name) override {
    if (*index == channels.size() && unnamed_channel) {
      *name = nullptr;
      ++*index;
      return true;
    }
    // Checked only after the unnamed entry, so that entry sits exactly one past the named ones.
    if (*index >= channels.size()) return false;
    *name = channels[(*index)++].c_str();
    return true;
  }
  // The pointers handed out point into this object's strings and die with it; the bus must copy
  // them, which the private-bus test checks by dropping the configuration.
  bool next_channel_binding(uint32_t* index, const char** channel, const char** address, uint32_t* binding_flags,
                            uint32_t* endpoint_flags) override {
    if (*index >= bindings.size()) return false;
    const Binding& binding = bindings[(*index)++];
    *channel = binding.channel.c_str();
    *address = binding.address.c_str();
    *binding_flags = binding.binding_flags;
    *endpoint_flags = binding.endpoint_flags;
    return true;
  }
  bool next_route(uint32_t* index, const char** name, const char** address, uint32_t* route_flags,
                  uint32_t* endpoint_flags, const char** route_name, const char** target) override {
    // Answers true without advancing the cursor or writing any out parameter, so a reader that
    // loops until false never stops; create_bus is expected to refuse such a list.
    if (endless_routes) return true;  // never advances, never ends
    if (*index >= routes.size()) return false;
    const Route& route = routes[(*index)++];
    *name = route.name.c_str();
    *address = route.address.c_str();
    *route_flags = route.route_flags;
    *endpoint_flags = route.endpoint_flags;
    *route_name = route.route_name.c_str();
    *target = route.target.c_str();
    return true;
  }
  bool next_wide_string(uint32_t* index, const char16_t** text) override {
    // Reached only through the ibus_config2 view, so it goes unread when answers_wide_strings is
    // false.
    if (*index >= wide_strings.size()) return false;
    *text = wide_strings[(*index)++].c_str();
    return true;
  }

  // Returned as is by flags(); the layout reports it under "flags".
  uint32_t flag_bits = 0;
  std::vector<std::string> channels;
  std::vector<Binding> bindings;
  std::vector<Route> routes;
  std::vector<std::u16string> wide_strings;
  bool answers_wide_strings = true;
  // Adds one entry with a null name after the named channels; create_bus is expected to refuse the
  // configuration.
  bool unnamed_channel = false;  // a last channel entry without a name
  bool endless_routes = false;
};

// Null root or a root without ibus both yield nullptr, so a failed create_bus or get_bus reaches
// the caller's ASSERT_NE on the core.
ibus_core* CoreOf(IQvBaseInterface* root) {
  if (root == nullptr) return nullptr;
  auto* bus = static_cast<msgbus::ibus*>(root->QueryInterface(msgbus::ibus::iid));
  return bus != nullptr ? bus->core() : nullptr;
}

class OrvaneTest : public ::testing::Test {
 protected:
  // An ASSERT inside Load only leaves Load; wrapping it here stops the test body too.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Load()); }
  // TearDown runs even after a failed SetUp, which is why Unload checks each pointer before use.
  void TearDown() override { Unload(); }

  void Load() {
    library_ = platform::Library::Load(test::BuiltFile(test::LibraryFile(u"orvane.dll")));
    ASSERT_TRUE(library_) << platform::Library::LastError();
    // Each Resolve that fails aborts Load with a fatal failure naming the missing export.
    Resolve(get_interface_, "QvGetInterface");
    Resolve(create_object_, "QvCreateObject");
    Resolve(destroy_object_, "QvDestroyObject");
    Resolve(counts_, "OrvaneMessageCounts");
    Resolve(layout_, "OrvaneBusLayout");
    // The process-wide interface: every call answers the same pointer and nothing here destroys
    // it.
    msgbus_ = static_cast<msgbus::imsgbus*>(get_interface_(&msgbus::imsgbus::iid));
    ASSERT_NE(msgbus_, nullptr);
    // The test holds an object throughout, as the agent does: its end lets the threads go.
    void* object = nullptr;
    // The object must later go back through destroy_object_ under the same name; Unload does that
    // unless a test already did and cleared object_.
    ASSERT_EQ(create_object_(u"msgbus", &msgbus::imsgbus::iid, &object), 0u);
    object_ = static_cast<msgbus::imsgbus*>(object);
    // A null name selects the default bus, which exists without any configuration.
    core_ = CoreOf(msgbus_->get_bus(nullptr));
    ASSERT_NE(core_, nullptr);
    // Tests compare counts against this baseline rather than against zero, since the library keeps
    // counting across tests while it stays loaded.
    start_ = Counts();
  }

  // Destroys the test's object, checks what the test left, and unloads the library.
  void Unload() {
    // The object goes first because it ends the delivery threads, and the delivery_threads check
    // below needs them gone.
    if (object_ != nullptr) destroy_object_(u"msgbus", object_);
    object_ = nullptr;
    if (counts_ != nullptr) {
      const OrvaneCounts end = Counts();
      EXPECT_EQ(end.live, start_.live) << "messages still referenced";
      // over_released may only have grown by the releases past zero a test made on purpose and
      // recorded.
      EXPECT_EQ(end.over_released, start_.over_released + over_releases_made_);
      EXPECT_EQ(end.delivery_threads, 0u) << "delivery threads outlive the last user";
    }
    // Cleared so that another Unload skips the checks until Load resolves the counts entry again.
    counts_ = nullptr;
    // Unloads the library; every entry point and interface pointer obtained from it dangles until
    // Load fetches them again.
    library_.Reset();
  }

  template <class Fn>
  void Resolve(Fn& entry, const char* name) {
    entry = library_.Function<Fn>(name);
    ASSERT_NE(entry, nullptr) << name << " is not exported";
  }

  OrvaneCounts Counts() {
    // Zero-initialized so that any field the call leaves unwritten reads as 0.
    OrvaneCounts counts{};
    counts_(&counts);
    return counts;
  }

  // OrvaneBusLayout's JSON for the private bus `name`; nothing when it has none.
  std::optional<nlohmann::json> Layout(const char* name) {
    // Size query: a null buffer of size 0 asks for the length including the terminator, and 0
    // means no such bus. Example: a 10-character JSON text answers 11, fills 11 bytes, and is cut
    // back to 10.
    const uint32_t size = layout_(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::string text(size, '\0');
    // The filling call must report the same size as the query.
    EXPECT_EQ(layout_(name, text.data(), size), size);
    text.resize(size - 1);
    return nlohmann::json::parse(text);
  }

  ichannel* Offer(const char* name) {
    // Creating a channel on the default bus is how the serving side makes it exist; creating it
    // again answers the same channel.
    ichannel* channel = core_->create_channel(name);
    EXPECT_NE(channel, nullptr);
    return channel;
  }

  isubscription* Subscribe(ichannel* channel, msgbus::message_callback callback, void* context) {
    // Until set_callback succeeds, the subscription receives nothing.
    isubscription* subscription = channel->create_subscription();
    EXPECT_NE(subscription, nullptr);
    // Flags must be 0; other flags are refused and leave the subscription without a callback.
    EXPECT_EQ(subscription->set_callback(callback, context, 0), 0u);
    return subscription;
  }

  platform::Library library_;
  QvGetInterfaceFn get_interface_ = nullptr;
  QvCreateObjectFn create_object_ = nullptr;
  QvDestroyObjectFn destroy_object_ = nullptr;
  OrvaneMessageCountsFn counts_ = nullptr;
  OrvaneBusLayoutFn layout_ = nullptr;
  msgbus::imsgbus* msgbus_ = nullptr;
  msgbus::imsgbus* object_ = nullptr;
  ibus_core* core_ = nullptr;
  OrvaneCounts start_{};
  // Unload adds this to the baseline when checking over_released.
  uint64_t over_releases_made_ = 0;  // by a test on purpose
};

TEST_F(OrvaneTest, TheEntryPointsAnswerObjectsThatShareTheBuses) {
  // Every call answers the same process-wide pointer, and only the imsgbus id is answered.
  EXPECT_EQ(get_interface_(&msgbus::imsgbus::iid), msgbus_) << "one interface for the process";
  EXPECT_EQ(get_interface_(&IQvBaseInterface::iid), nullptr);
  EXPECT_EQ(get_interface_(nullptr), nullptr);

  struct Case {
    const char* what;
    const char16_t* name;
    const qv::Guid* iid;
    uint32_t result;
  } const refusals[] = {
      {"null name", nullptr, &msgbus::imsgbus::iid, 87},
      {"null id", u"msgbus", nullptr, 87},
      {"another name", u"msgbus2", &msgbus::imsgbus::iid, 1168},
      {"another interface", u"msgbus", &msgbus::ibus::iid, 632},
  };
  for (const Case& c : refusals) {
    // The out pointer starts non-null, so the check below proves a refusal writes nullptr.
    void* out = this;
    EXPECT_EQ(create_object_(c.name, c.iid, &out), c.result) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
  // A null out pointer is refused with the same code as a null name or id.
  EXPECT_EQ(create_object_(u"msgbus", &msgbus::imsgbus::iid, nullptr), 87u);

  void* base = nullptr;
  // An object asked for as the base interface still leads to a new imsgbus through QueryInterface.
  ASSERT_EQ(create_object_(u"msgbus", &IQvBaseInterface::iid, &base), 0u);
  auto* second =
      static_cast<msgbus::imsgbus*>(static_cast<IQvBaseInterface*>(base)->QueryInterface(msgbus::imsgbus::iid));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, object_) << "a new object per call";

  Config config;
  config.channels = {"shared"};
  // A bus made through one object is found through the process interface and through every other
  // object.
  IQvBaseInterface* made = second->create_bus("made-by-second", &config);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(msgbus_->get_bus("made-by-second"), made);
  EXPECT_EQ(object_->get_bus("made-by-second"), made);
  EXPECT_EQ(second->get_bus(nullptr), msgbus_->get_bus(nullptr));
  msgbus_->destroy_bus("made-by-second");
  EXPECT_EQ(second->get_bus("made-by-second"), nullptr);
  // Destroyed under the same name it was made with, passing the pointer create_object_ wrote.
  destroy_object_(u"msgbus", base);
}

TEST_F(OrvaneTest, TheDefaultBusAlwaysExistsAndAnswersItsInterfaces) {
  IQvBaseInterface* root = msgbus_->get_bus(nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(object_->get_bus(nullptr), root);
  auto* bus = static_cast<msgbus::ibus*>(root->QueryInterface(msgbus::ibus::iid));
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(root->QueryInterface(IQvBaseInterface::iid), static_cast<IQvBaseInterface*>(bus));
  EXPECT_EQ(root->QueryInterface(msgbus::imsgbus::iid), nullptr);
  EXPECT_EQ(root->QueryInterface(msgbus::ibus_config::iid), nullptr);
  EXPECT_EQ(bus->core(), core_);
  EXPECT_EQ(msgbus_->get_bus("no-such-bus"), nullptr);
  EXPECT_EQ(msgbus_->get_bus(""), nullptr);
  // Destroying with a null or empty name does nothing, so the default bus cannot be destroyed.
  msgbus_->destroy_bus(nullptr);
  msgbus_->destroy_bus("");
  EXPECT_EQ(msgbus_->get_bus(nullptr), root);
  // The one flag value the bus accepts is 0.
  EXPECT_EQ(core_->acquire_message(1), nullptr) << "flags must be 0";
}

TEST_F(OrvaneTest, ADefaultBusChannelExistsOnceTheServingSideOffersIt) {
  // open_channel answers non-zero only once the serving side offered the channel, and get_channel
  // stays null until then.
  EXPECT_EQ(core_->open_channel("alerts"), 0u);
  EXPECT_EQ(core_->get_channel("alerts"), nullptr);
  ichannel* alerts = core_->create_channel("alerts");
  ASSERT_NE(alerts, nullptr);
  EXPECT_STREQ(alerts->name(), "alerts");
  EXPECT_NE(core_->open_channel("alerts"), 0u);
  EXPECT_EQ(core_->get_channel("alerts"), alerts);
  EXPECT_EQ(core_->create_channel("alerts"), alerts) << "offered again: the same channel";
  // Names match exactly: a prefix of an offered name is not found.
  EXPECT_EQ(core_->open_channel("alert"), 0u);
  EXPECT_EQ(core_->open_channel(nullptr), 0u);
  EXPECT_EQ(core_->create_channel(nullptr), nullptr);
  EXPECT_EQ(core_->create_channel(""), nullptr);
}

TEST_F(OrvaneTest, APrivateBusIsLaidOutByTheConfigurationReadDuringTheCall) {
  {
    Config config;
    config.flag_bits = 5;
    // The repeated "alerts" is kept once; the layout below lists the channels in first-seen order.
    config.channels = {"alerts", "status", "alerts"};
    config.bindings = {{"alerts", "pipe://agent", 1, 2}, {"status", "pipe://agent", 3, 2}};
    config.routes = {{"to-console", "pipe://console", 4, 8, "console", "ui"}};
    config.wide_strings = {u"C:\\Programme\\Süite"};
    // The configuration is destroyed at the end of this block, so anything the bus kept by pointer
    // would dangle.
    ASSERT_NE(msgbus_->create_bus("product", &config), nullptr);
  }  // the configuration's strings are gone: the bus kept copies

  ibus_core* product = CoreOf(msgbus_->get_bus("product"));
  ASSERT_NE(product, nullptr);
  EXPECT_NE(product, core_);
  for (const char* name : {"alerts", "status"}) {
    EXPECT_NE(product->open_channel(name), 0u) << name;
    ASSERT_NE(product->get_channel(name), nullptr) << name;
    EXPECT_STREQ(product->get_channel(name)->name(), name);
    // Channels listed for a private bus exist only on that bus.
    EXPECT_EQ(core_->open_channel(name), 0u) << name << " is the private bus's, not the default bus's";
  }
  // A binding's address does not become a channel.
  EXPECT_EQ(product->open_channel("pipe://agent"), 0u);
  const std::optional<nlohmann::json> layout = Layout("product");
  ASSERT_TRUE(layout.has_value());
  // The layout reports the configuration as read during create_bus: flags verbatim, channels
  // without duplicates, bindings and routes in the order given, and the wide string with its
  // non-ASCII letter.
  EXPECT_EQ(*layout, nlohmann::json::parse(R"({
      "flags": 5,
      "channels": ["alerts", "status"],
      "channel_bindings": [
        {"channel": "alerts", "endpoint_address": "pipe://agent", "binding_flags": 1, "endpoint_flags": 2},
        {"channel": "status", "endpoint_address": "pipe://agent", "binding_flags": 3, "endpoint_flags": 2}],
      "routes": [{"name": "to-console", "endpoint_address": "pipe://console", "route_flags": 4,
                  "endpoint_flags": 8, "route_name": "console", "target": "ui"}],
      "wide_strings": ["C:\\Programme\\Süite"]})"));

  Config plain;  // without ibus_config2: no wide strings to read
  plain.channels = {"only"};
  plain.wide_strings = {u"unread"};
  plain.answers_wide_strings = false;
  ASSERT_NE(msgbus_->create_bus("plain", &plain), nullptr);
  ASSERT_TRUE(Layout("plain").has_value());
  // With only ibus_config answered, the wide strings stay unread and the layout lists an empty
  // array.
  EXPECT_EQ(Layout("plain")->at("wide_strings"), nlohmann::json::array());

  msgbus_->destroy_bus("product");
  EXPECT_EQ(msgbus_->get_bus("product"), nullptr);
  EXPECT_FALSE(Layout("product").has_value());
  // Reusing `plain` here works because the bus copied its strings and holds no pointer into it.
  EXPECT_NE(msgbus_->create_bus("product", &plain), nullptr) << "the name is free again";
  msgbus_->destroy_bus("product");
  msgbus_->destroy_bus("plain");
}

TEST_F(OrvaneTest, CreateBusRefusesANameItCannotTakeOrAConfigurationItCannotUse) {
  Config usable;
  usable.channels = {"c"};
  ASSERT_NE(msgbus_->create_bus("taken", &usable), nullptr);
  // Each copy of the usable configuration differs from it in a single field, so each refusal has
  // one cause.
  Config unnamed = usable;
  unnamed.unnamed_channel = true;
  Config endless = usable;
  endless.endless_routes = true;

  struct Case {
    const char* what;
    const char* name;
    msgbus::ibus_config* config;
  } const cases[] = {
      {"null name", nullptr, &usable},        {"empty name", "", &usable},
      {"taken name", "taken", &usable},       {"null configuration", "fresh", nullptr},
      {"unnamed channel", "fresh", &unnamed}, {"a list without end", "fresh", &endless},
  };
  for (const Case& c : cases) {
    // Every refusal must answer nullptr and leave no bus named "fresh" behind, not even a
    // half-built one.
    EXPECT_EQ(msgbus_->create_bus(c.name, c.config), nullptr) << c.what;
    EXPECT_EQ(msgbus_->get_bus("fresh"), nullptr) << c.what;
  }
  msgbus_->destroy_bus("taken");
}

TEST_F(OrvaneTest, AMessageHoldsOneValueOfOneTypePerKey) {
  // What each getter answers, "-" for nothing (a key absent or of another type).
  struct Case {
    const char* what;
    void (*set)(imessage*);
    uint32_t type;
    int32_t number;
    std::string text;
    std::string bytes;
  } const cases[] = {
      {"int32", [](imessage* m) { m->set_int32("k", -7); }, msgbus::kInt32Type, -7, "-", "-"},
      {"string", [](imessage* m) { m->set_string("k", "h\xC3\xA4h"); }, msgbus::kStringType, 0, "h\xC3\xA4h", "-"},
      {"binary", [](imessage* m) { m->set_binary("k", "a\0b", 3); }, msgbus::kBinaryType, 0, "-", {"a\0b", 3}},
      {"empty binary", [](imessage* m) { m->set_binary("k", nullptr, 0); }, msgbus::kBinaryType, 0, "-", ""},
      {"replaced by another type",
       [](imessage* m) {
         // Setting a key again with another type replaces the value, so only the int32 remains.
         m->set_string("k", "x");
         m->set_int32("k", 5);
       },
       msgbus::kInt32Type, 5, "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    imessage* m = core_->acquire_message(0);
    ASSERT_NE(m, nullptr);
    c.set(m);
    EXPECT_TRUE(m->has("k", msgbus::kAnyType));
    for (uint32_t type : {msgbus::kInt32Type, msgbus::kStringType, msgbus::kBinaryType})
      EXPECT_EQ(m->has("k", type), type == c.type) << "type " << type;
    // Type codes are bits that combine: a mask matches when the key's type is any one of its bits.
    EXPECT_TRUE(m->has("k", msgbus::kInt32Type | msgbus::kStringType | msgbus::kBinaryType)) << "codes combine";
    EXPECT_FALSE(m->has("other", msgbus::kAnyType));
    // get_int32 answers 0 for an absent key or one of another type, which is why the non-int cases
    // expect 0.
    EXPECT_EQ(m->get_int32("k"), c.number);
    const char* text = m->get_string("k");
    EXPECT_EQ(text != nullptr ? std::string(text) : "-", c.text);
    // Preset to a non-zero value, so the check below proves a getter that answers nullptr also
    // writes size 0.
    uint32_t size = 99;
    const void* data = m->get_binary("k", &size);
    EXPECT_EQ(data != nullptr ? std::string(static_cast<const char*>(data), size) : "-", c.bytes);
    if (data == nullptr) {
      EXPECT_EQ(size, 0u);
    }
    m->release();
  }
}

TEST_F(OrvaneTest, CommitFreezesTheMessageAndOnlyCommittedMessagesAreSent) {
  ichannel* channel = Offer("commits");
  imessage* m = core_->acquire_message(0);
  m->set_string("text", "first");
  const char* first = m->get_string("text");
  m->set_string("text", "second");
  // The pointer taken before the second set_string still reads "first".
  EXPECT_STREQ(first, "first") << "a getter's answer lives as long as the message";
  // An uncommitted message is refused with a non-zero code and nothing is sent.
  EXPECT_EQ(channel->post(m), 13u) << "not committed";
  imessage* answer = MakeMessage(core_, "answer");

  Inbox replies;
  EXPECT_EQ(m->commit(), 0u);
  // Setters after commit are ignored without an error: the text stays "second" and "late" is never
  // added.
  m->set_string("text", "third");
  m->set_int32("late", 1);
  m->set_reply_callback(&Inbox::Receive, &replies);
  EXPECT_STREQ(m->get_string("text"), "second");
  EXPECT_FALSE(m->has("late", msgbus::kAnyType));
  // No reply callback was set before commit, so replying to m is refused.
  EXPECT_EQ(m->reply(answer), 1168u) << "a reply callback set after commit is ignored";
  // Posting succeeds although "commits" has no subscription; the message simply reaches no one.
  EXPECT_EQ(channel->post(m), 0u);
  EXPECT_EQ(channel->post(nullptr), 87u);
  m->release();
  answer->release();
}

TEST_F(OrvaneTest, APostReachesEverySubscriptionWithACallbackOnceOnADeliveryThread) {
  ichannel* channel = Offer("alerts");
  Inbox inboxes[3];
  std::vector<isubscription*> subscriptions;
  for (Inbox& inbox : inboxes) subscriptions.push_back(Subscribe(channel, &Inbox::Receive, &inbox));
  // Without a callback the subscription is skipped by every delivery.
  isubscription* silent = channel->create_subscription();  // no callback: nothing to deliver
  EXPECT_EQ(silent->channel(), channel);
  Inbox refused;
  // The refused set_callback leaves `silent` without a callback, so `refused` must stay empty.
  EXPECT_EQ(silent->set_callback(&Inbox::Receive, &refused, 1), 87u) << "flags must be 0";

  imessage* kept = MakeMessage(core_, "kept");
  EXPECT_EQ(channel->post(kept), 0u);
  // The sender lets go at once: the deliveries hold references of their own.
  Post(core_, channel, "let go");
  // flush returns only after every queued delivery has run, so the inboxes can be read without
  // waiting.
  core_->flush();

  for (Inbox& inbox : inboxes) {
    EXPECT_EQ(inbox.Texts(), (std::multiset<std::string>{"kept", "let go"}));
    EXPECT_FALSE(inbox.RanOn(std::this_thread::get_id())) << "delivered inside post or flush";
  }
  EXPECT_TRUE(refused.Texts().empty());
  // Only `kept` remains; "let go" was freed once its three deliveries released their references.
  EXPECT_EQ(Counts().live, start_.live + 1) << "the sender keeps its reference";
  EXPECT_EQ(TextOf(kept), "kept");
  kept->release();
  for (isubscription* subscription : subscriptions) channel->destroy_subscription(subscription);
  channel->destroy_subscription(silent);
  // A subscription no longer held by the channel is ignored.
  channel->destroy_subscription(silent);  // no longer the channel's: nothing
}

TEST_F(OrvaneTest, PostsFromSeveralThreadsAreEachDeliveredOnce) {
  ichannel* channel = Offer("busy");
  Inbox first, second;
  isubscription* a = Subscribe(channel, &Inbox::Receive, &first);
  isubscription* b = Subscribe(channel, &Inbox::Receive, &second);
  constexpr int kThreads = 4, kPosts = 50;
  std::multiset<std::string> expected;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    // Each text "t/i" is unique, so with 4 threads and 50 posts the 200 expected entries show
    // every post reached each subscription exactly once.
    for (int i = 0; i < kPosts; ++i) expected.insert(std::to_string(t) + "/" + std::to_string(i));
    // t is captured by value because the loop variable changes while the thread runs; the rest is
    // shared by reference and outlives the join.
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) Post(core_, channel, std::to_string(t) + "/" + std::to_string(i));
    });
  }
  for (std::thread& poster : posters) poster.join();
  core_->flush();
  EXPECT_EQ(first.Texts(), expected);
  EXPECT_EQ(second.Texts(), expected);
  channel->destroy_subscription(a);
  channel->destroy_subscription(b);
}

TEST_F(OrvaneTest, CallbacksRunSeveralAtOnce) {
  // Each delivery's callback waits until all of them have started: only concurrent deliveries end.
  struct Case {
    const char* what;
    int channels, subscriptions, messages;  // per channel, per channel, per channel
  } const cases[] = {
      {"one message to three subscriptions", 1, 3, 1},
      {"three messages to one subscription", 1, 1, 3},
      {"messages on three channels", 3, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One latch arrival per delivery: for one message to three subscriptions that is 1*3*1 = 3, so
    // each of the three callbacks waits until all three are running.
    Latch all_started(c.channels * c.subscriptions * c.messages);
    // A lambda without captures converts to the plain function pointer message_callback expects.
    const auto meet = [](imessage*, void* latch) { static_cast<Latch*>(latch)->ArriveAndWait(); };
    std::vector<std::pair<ichannel*, isubscription*>> subscriptions;
    for (int i = 0; i < c.channels; ++i) {
      ichannel* channel = Offer(("meeting" + std::to_string(i)).c_str());
      for (int s = 0; s < c.subscriptions; ++s)
        subscriptions.emplace_back(channel, Subscribe(channel, meet, &all_started));
    }
    test::RunOrReportHang(c.what, kHangBound, [&] {
      for (int i = 0; i < c.channels; ++i) {
        for (int m = 0; m < c.messages; ++m)
          Post(core_, core_->get_channel(("meeting" + std::to_string(i)).c_str()), "meet");
      }
      // The main thread waits without arriving, so the count covers only the deliveries.
      all_started.Wait();
      core_->flush();
    });
    for (auto [channel, subscription] : subscriptions) channel->destroy_subscription(subscription);
  }
}

TEST_F(OrvaneTest, DestroyingWaitsForACallbackRunningOnAnotherThread) {
  struct Blocked {
    Event entered, go;
    std::atomic<int> calls{0};
    std::atomic<bool> destroyed{false};
    // Starts true so that a callback that never reaches its check also fails the test.
    std::atomic<bool> destroyed_during_callback{true};
  };
  const auto block = [](imessage*, void* context) {
    auto& blocked = *static_cast<Blocked*>(context);
    ++blocked.calls;
    blocked.entered.Set();
    blocked.go.Wait();
    // Runs after `go`, giving the destroyer time to return wrongly while the callback is still
    // running.
    blocked.destroyed_during_callback = ReturnedMeanwhile(blocked.destroyed);
  };
  enum class Destroy { kSubscription, kBus };
  for (Destroy what : {Destroy::kSubscription, Destroy::kBus}) {
    SCOPED_TRACE(what == Destroy::kSubscription ? "destroy_subscription" : "destroy_bus");
    Config config;
    config.channels = {"work"};
    // A private bus per round, so the bus case can destroy it while the callback runs.
    ibus_core* core = CoreOf(msgbus_->create_bus("waits", &config));
    ASSERT_NE(core, nullptr);
    ichannel* channel = core->get_channel("work");
    Blocked blocked;
    isubscription* subscription = Subscribe(channel, block, &blocked);
    test::RunOrReportHang("a destroy waiting for a callback", kHangBound, [&] {
      Post(core, channel, "block");
      blocked.entered.Wait();
      Event destroy_started;
      std::thread destroyer([&] {
        // Signalled before the destroy call, so `go` is released only after the destroyer thread
        // started; ReturnedMeanwhile catches a destroy that returns before the callback ends.
        destroy_started.Set();
        if (what == Destroy::kSubscription)
          channel->destroy_subscription(subscription);
        else
          msgbus_->destroy_bus("waits");
        blocked.destroyed = true;
      });
      destroy_started.Wait();
      blocked.go.Set();  // released while the destroy is under way
      destroyer.join();
    });
    EXPECT_FALSE(blocked.destroyed_during_callback) << "the destroy returned while the callback still ran";
    // When the destroy returns, the running delivery must already have released its reference.
    EXPECT_EQ(Counts().live, start_.live) << "the delivery's reference outlives the destroy";
    if (what == Destroy::kSubscription) {
      // After destroy_subscription a new post reaches no one, so calls stays 1.
      Post(core, channel, "after");
      core->flush();
      msgbus_->destroy_bus("waits");
    } else {
      // A client may still hold the handle and ask it for its channel, to find it gone.
      EXPECT_EQ(subscription->channel(), nullptr);
      // A subscription handle whose bus is gone refuses set_callback.
      EXPECT_NE(subscription->set_callback(block, &blocked, 0), 0u);
    }
    EXPECT_EQ(blocked.calls, 1);
  }
}

TEST_F(OrvaneTest, DestroyingASubscriptionEndsItsQueuedDeliveriesWithoutWaitingForOthers) {
  // Four callbacks of another subscription hold all four delivery threads: the next delivery waits.
  struct Hold {
    // Four arrivals, one per occupying callback; the test counts on four delivery threads.
    Latch started{4};
    Event go;
  } hold;
  const auto occupy = [](imessage*, void* context) {
    auto& hold = *static_cast<Hold*>(context);
    hold.started.CountDown();
    hold.go.Wait();
  };
  ichannel* busy = Offer("busy");
  ichannel* quiet = Offer("quiet");
  isubscription* occupier = Subscribe(busy, occupy, &hold);
  Inbox inbox;
  isubscription* waiting = Subscribe(quiet, &Inbox::Receive, &inbox);
  test::RunOrReportHang("a destroy with every delivery thread busy", kHangBound, [&] {
    for (int i = 0; i < 4; ++i) Post(core_, busy, "occupy");
    hold.started.Wait();
    Post(core_, quiet, "queued");
    // Four messages held by running deliveries plus the queued one; Post already released the
    // senders' references.
    EXPECT_EQ(Counts().live, start_.live + 5);
    // Must return while the four occupying callbacks are still blocked, since they belong to
    // another subscription.
    quiet->destroy_subscription(waiting);
    EXPECT_EQ(Counts().live, start_.live + 4) << "the queued delivery still holds its reference";
    hold.go.Set();
    core_->flush();
  });
  // The queued delivery was dropped and never reached the inbox.
  EXPECT_TRUE(inbox.Texts().empty());
  busy->destroy_subscription(occupier);
}

TEST_F(OrvaneTest, ACallbackMayDestroyItsOwnSubscriptionOrBus) {
  struct Self {
    msgbus::imsgbus* directory;
    bool bus;
    ichannel* channel;
    isubscription* subscription = nullptr;
    ichannel* seen_channel = nullptr;
    std::atomic<int> calls{0};
    Event done;
  };
  const auto destroy_self = [](imessage*, void* context) {
    auto& self = *static_cast<Self*>(context);
    ++self.calls;
    // Read before the destroy, while the subscription still belongs to its channel.
    self.seen_channel = self.subscription->channel();
    if (self.bus)
      self.directory->destroy_bus("own");
    else
      self.channel->destroy_subscription(self.subscription);
    // Reached only if a destroy called from inside the callback returns without waiting for that
    // same callback.
    self.done.Set();
  };
  for (bool bus : {false, true}) {
    SCOPED_TRACE(bus ? "its bus" : "its subscription");
    Config config;
    config.channels = {"mine"};
    ibus_core* core = CoreOf(msgbus_->create_bus("own", &config));
    ASSERT_NE(core, nullptr);
    // Aggregate order: directory, bus flag, channel.
    Self self{msgbus_, bus, core->get_channel("mine")};
    self.subscription = Subscribe(self.channel, destroy_self, &self);
    test::RunOrReportHang("a callback destroying its own subscription", kHangBound, [&] {
      Post(core, self.channel, "one");
      self.done.Wait();
    });
    EXPECT_EQ(self.seen_channel, self.channel);
    if (!bus) {
      Post(core, self.channel, "two");
      core->flush();
      // The post after the callback destroyed its subscription must not run the callback again.
      EXPECT_EQ(self.calls, 1) << "a callback after the subscription was destroyed";
      msgbus_->destroy_bus("own");
    }
    // In the bus round the callback already destroyed "own"; in the other round it was destroyed
    // just above.
    EXPECT_EQ(msgbus_->get_bus("own"), nullptr);
  }
}

TEST_F(OrvaneTest, RepliesReachTheSenderAndRepliesToRepliesTheReplier) {
  struct Party {
    ibus_core* core;
    Inbox received;
    // ~0u marks a reply that was never attempted.
    std::atomic<uint32_t> reply_result{~0u};
  };
  Party sender{core_}, responder{core_};
  // The responder answers each request with "pong", whose replies come back to it.
  const auto respond = [](imessage* request, void* context) {
    auto& party = *static_cast<Party*>(context);
    // The pong carries a reply callback into the responder's inbox, which is how the sender's ack
    // reaches the responder.
    imessage* pong = MakeMessage(party.core, "pong", &Inbox::Receive, &party.received);
    party.reply_result = request->reply(pong);
    pong->release();
  };
  // The sender records each reply and acknowledges it.
  const auto acknowledge = [](imessage* reply, void* context) {
    auto& party = *static_cast<Party*>(context);
    party.received.Add(reply);
    imessage* ack = MakeMessage(party.core, "ack");
    party.reply_result = reply->reply(ack);
    ack->release();
  };
  ichannel* requests = Offer("requests");
  isubscription* subscription = Subscribe(requests, respond, &responder);
  Post(core_, requests, "ping", acknowledge, &sender);
  // The ping, its pong and the ack to the pong all run on delivery threads, and flush covers the
  // whole chain.
  core_->flush();  // also waits for the reply and the reply to it

  EXPECT_EQ(sender.received.Texts(), std::multiset<std::string>{"pong"});
  EXPECT_EQ(responder.received.Texts(), std::multiset<std::string>{"ack"});
  EXPECT_EQ(responder.reply_result, 0u);
  EXPECT_EQ(sender.reply_result, 0u);
  EXPECT_FALSE(sender.received.RanOn(std::this_thread::get_id()));
  EXPECT_FALSE(responder.received.RanOn(std::this_thread::get_id()));
  requests->destroy_subscription(subscription);

  imessage* no_sender = MakeMessage(core_, "no reply callback");
  imessage* with_sender = MakeMessage(core_, "with reply callback", &Inbox::Receive, &sender.received);
  imessage* unfinished = core_->acquire_message(0);
  imessage* answer = MakeMessage(core_, "answer");
  // A message without a reply callback refuses a reply.
  EXPECT_EQ(no_sender->reply(answer), 1168u);
  // A reply must be committed; `unfinished` never was.
  EXPECT_EQ(with_sender->reply(unfinished), 13u);
  EXPECT_EQ(with_sender->reply(nullptr), 87u);
  for (imessage* m : {no_sender, with_sender, unfinished, answer}) m->release();
}

TEST_F(OrvaneTest, FlushWaitsForARunningCallbackAndTheReplyItSends) {
  struct Flow {
    ibus_core* core;
    Event entered, go;
    std::atomic<bool> flushed{false};
    std::atomic<bool> flushed_during_callback{true};
    std::atomic<bool> flushed_during_reply{true};
    std::atomic<int> replies{0};
  } flow{core_};
  const auto slow_responder = [](imessage* request, void* context) {
    auto& flow = *static_cast<Flow*>(context);
    flow.entered.Set();
    flow.go.Wait();
    // Checked after `go`, so a flush that returned during this callback is caught.
    flow.flushed_during_callback = ReturnedMeanwhile(flow.flushed);
    imessage* done = MakeMessage(flow.core, "done");
    request->reply(done);
    done->release();
  };
  const auto slow_sender = [](imessage*, void* context) {
    auto& flow = *static_cast<Flow*>(context);
    // The reply callback runs after the request's callback and must also finish before flush
    // returns.
    flow.flushed_during_reply = ReturnedMeanwhile(flow.flushed);
    ++flow.replies;
  };
  ichannel* channel = Offer("slow");
  isubscription* subscription = Subscribe(channel, slow_responder, &flow);
  int replies_at_flush = 0;
  test::RunOrReportHang("a flush", kHangBound, [&] {
    Post(core_, channel, "request", slow_sender, &flow);
    flow.entered.Wait();
    Event flush_started;
    std::thread flusher([&] {
      flush_started.Set();
      core_->flush();
      flow.flushed = true;
      // Read as soon as flush returns; 1 shows the reply callback had already finished.
      replies_at_flush = flow.replies;
    });
    flush_started.Wait();
    flow.go.Set();  // released while the flush is under way
    flusher.join();
  });
  EXPECT_FALSE(flow.flushed_during_callback) << "flush returned while a delivery still ran";
  EXPECT_FALSE(flow.flushed_during_reply) << "flush returned while the reply to it still ran";
  EXPECT_EQ(replies_at_flush, 1);
  channel->destroy_subscription(subscription);
}

TEST_F(OrvaneTest, MessageCountsAreExactAndAnOverReleaseIsCountedNotFreedTwice) {
  imessage* a = core_->acquire_message(0);
  imessage* b = core_->acquire_message(0);
  a->set_string("text", "a");
  // `acquired` counts every acquisition, `live` only the messages that still hold a reference.
  EXPECT_EQ(Counts().acquired, start_.acquired + 2);
  EXPECT_EQ(Counts().live, start_.live + 2);
  a->add_ref();
  a->release();
  EXPECT_EQ(Counts().live, start_.live + 2) << "one reference is left";
  a->release();
  b->release();
  EXPECT_EQ(Counts().live, start_.live);

  // The count is already zero; the release is counted, and the message is not freed a second time.
  a->release();  // one release too many
  // add_ref on a released message brings nothing back: getters answer nullptr and commit is
  // refused.
  a->add_ref();  // no resurrection
  EXPECT_EQ(a->get_string("text"), nullptr);
  EXPECT_EQ(a->commit(), 6u);
  a->release();
  // This release and the one just above are the two past zero, recorded for Unload's check.
  over_releases_made_ = 2;
  const OrvaneCounts after = Counts();
  EXPECT_EQ(after.over_released, start_.over_released + 2);
  // The three calls above on a released message are expected to raise used_after_release by three.
  EXPECT_EQ(after.used_after_release, start_.used_after_release + 3);
  EXPECT_EQ(after.live, start_.live);

  // References taken and given back on several threads at once, ending with each message's last.
  constexpr int kThreads = 4, kRounds = 500;
  std::vector<imessage*> shared;
  for (int i = 0; i < kRounds; ++i) shared.push_back(core_->acquire_message(0));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread takes and gives back one reference per message, so no message falls to zero
    // while the threads run.
    threads.emplace_back([&] {
      for (imessage* m : shared) m->add_ref();
      for (imessage* m : shared) m->release();
    });
  }
  for (std::thread& thread : threads) thread.join();
  // All 500 stay live on their first reference, and over_released must not move, so no concurrent
  // release fell past zero.
  EXPECT_EQ(Counts().live, start_.live + kRounds);
  for (imessage* m : shared) m->release();
  EXPECT_EQ(Counts().live, start_.live);
  EXPECT_EQ(Counts().over_released, start_.over_released + 2);
}

TEST_F(OrvaneTest, TheLastUserGoingDeliversWhatIsQueuedAndWaitsForRunningCallbacks) {
  // Replies need no subscription: four that block hold every delivery thread, a fifth waits queued.
  struct Sender {
    Latch started{4};
    Event go;
    std::atomic<int> entered{0};
    std::atomic<int> delivered{0};
  } sender;
  const auto on_reply = [](imessage*, void* context) {
    auto& sender = *static_cast<Sender*>(context);
    // Only the first four callbacks block, holding the delivery threads; the fifth runs straight
    // through.
    if (++sender.entered <= 4) {
      sender.started.CountDown();
      sender.go.Wait();
    }
    ++sender.delivered;
  };
  struct Kept {
    std::mutex mutex;
    std::vector<imessage*> requests;
  } kept;
  const auto keep = [](imessage* request, void* context) {
    auto& kept = *static_cast<Kept*>(context);
    // The extra reference keeps each request alive after its delivery, so it can be replied to
    // later.
    request->add_ref();
    std::lock_guard lock(kept.mutex);
    kept.requests.push_back(request);
  };
  ichannel* channel = Offer("requests");
  isubscription* responder = Subscribe(channel, keep, &kept);
  for (int i = 0; i < 5; ++i) Post(core_, channel, "request", on_reply, &sender);
  core_->flush();
  // From here on only the test's object is a user of the bus.
  channel->destroy_subscription(responder);  // the test's object is the last user now
  ASSERT_EQ(kept.requests.size(), 5u);

  imessage* answer = MakeMessage(core_, "answer");
  int delivered_when_destroyed = 0;
  test::RunOrReportHang("the last object's destruction", kHangBound, [&] {
    // Each reply is delivered on its own delivery thread, so after the latch all four are held in
    // their callbacks.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kept.requests[i]->reply(answer), 0u);
    sender.started.Wait();
    // The fifth reply finds no free thread and stays queued.
    EXPECT_EQ(kept.requests[4]->reply(answer), 0u);
    Event destroy_started;
    // Releases the blocked callbacks only after the main thread is about to enter destroy_object_.
    std::thread releaser([&] {
      destroy_started.Wait();
      sender.go.Set();
    });
    destroy_started.Set();
    destroy_object_(u"msgbus", object_);
    object_ = nullptr;
    // Read right after the destroy returns; 5 means it delivered the queued reply and waited for
    // the four running callbacks.
    delivered_when_destroyed = sender.delivered;
    releaser.join();
  });
  EXPECT_EQ(delivered_when_destroyed, 5) << "the last user went before every delivery ended";
  EXPECT_EQ(Counts().delivery_threads, 0u);
  // The kept requests are released after the object is gone, while the library is still loaded.
  for (imessage* request : kept.requests) request->release();
  answer->release();
}

TEST_F(OrvaneTest, TheThreadsEndWithTheLastUserAndTheLibraryUnloadsAndLoadsAgain) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ichannel* channel = Offer("lifetime");
    Inbox inbox;
    isubscription* subscription = Subscribe(channel, &Inbox::Receive, &inbox);
    Post(core_, channel, "hello");
    core_->flush();
    EXPECT_EQ(inbox.Texts(), std::multiset<std::string>{"hello"});
    // Delivery threads exist while the object is a user.
    EXPECT_GT(Counts().delivery_threads, 0u);
    channel->destroy_subscription(subscription);
    destroy_object_(u"msgbus", object_);
    object_ = nullptr;
    EXPECT_EQ(Counts().delivery_threads, 0u) << "the last user is gone";

    // Unload then Load gives a freshly loaded library; clearing object_ above keeps Unload from
    // destroying it twice.
    ASSERT_NO_FATAL_FAILURE(Unload());
    ASSERT_NO_FATAL_FAILURE(Load());
    // A freshly loaded library starts counting at zero, and the channel offered before the reload
    // no longer exists.
    EXPECT_EQ(start_.acquired, 0u) << "the library was not unloaded";
    EXPECT_EQ(core_->open_channel("lifetime"), 0u) << "the library was not unloaded";
  }
}

}  // namespace
