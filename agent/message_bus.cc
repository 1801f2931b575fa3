/*
 * Loads the bus library once and resolves its interface and its message-count export. From then on
 * it posts messages, gathers their replies and reports messages that leaked or were over-released.
 * Post composes a message from key/value pairs and attaches a ReplyBox on its own stack as the
 * reply context. It posts, flushes the bus and only then reads the box, so the replies are logged
 * after the flush has run. The counts read at construction are a baseline that Leaks compares
 * later counts against. If any loading step fails, bus_ stays null and every bus method returns
 * empty.
 */
#include "agent/message_bus.h"

#include "agent/host_environment.h"
#include "agent/text.h"
#include "agent/timeline.h"
#include "bus/message.h"
#include "common/mutex.h"

namespace agent {
namespace {

// Every key the product reads or writes, in the order replies are shown.
constexpr const char* kKnownKeys[] = {
    msgbus::keys::kModule,
    msgbus::keys::kMethod,
    msgbus::keys::kAsyncResponseToken,
    msgbus::keys::kAlertToken,
    msgbus::keys::kAlertResult,
    msgbus::keys::kReturn,
    msgbus::keys::kData,
    msgbus::keys::kMessageType,
    msgbus::keys::kSender,
    msgbus::keys::kDestination,
    msgbus::keys::kMessagePid,
    msgbus::keys::kMessageData,
    msgbus::keys::kMessageReplyError,
    msgbus::keys::kSource,
    msgbus::keys::kOnlineBankingType,
    msgbus::keys::kOnlineBankingEncapType,
    msgbus::keys::kOnlineBankingData,
};

// The replies to one posted message, gathered on the delivery threads.
struct ReplyBox {
  common::Mutex mutex;
  std::vector<MessageBus::Values> replies GUARDED_BY(mutex);
};

// Reads only the keys in kKnownKeys, in that list's order, so a reply's values come out in a fixed
// order. Keys outside the list are dropped, and an absent key adds nothing.
MessageBus::Values ReadKnownValues(msgbus::imessage* message) {
  MessageBus::Values values;
  for (const char* key : kKnownKeys) {
    // Each key is tried as int32, then as a string, then as binary, and is recorded under the
    // first type that reads.
    if (const auto number = msgbus::read_int32(message, key)) {
      values.emplace_back(key, *number);
    } else if (const auto text = msgbus::read_string(message, key)) {
      values.emplace_back(key, *text);
    } else if (message->has(key, msgbus::kBinaryType)) {
      const auto bytes = msgbus::read_binary(message, key);
      // A key present as binary whose read yields nothing still appears, with an empty byte
      // vector.
      values.emplace_back(key, bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>());
    }
  }
  return values;
}

std::u16string LibraryPath() {
  const std::u16string folder = ExecutableFolder();
  // An empty folder gives an empty path rather than a bare file name.
  return folder.empty() ? folder : folder + u"orvane.dll";
}

}  // namespace

// Pairs are joined with ", " in their given order. For example {("a", 1), ("b", "x"), ("c", 3
// bytes)} shows as a=1, then b= with x quoted, then c=<3 bytes>.
std::u16string DescribeValues(const MessageBus::Values& values) {
  std::u16string text;
  for (const auto& [key, value] : values) {
    if (!text.empty()) text += u", ";
    text += FromUtf8(key) + u"=";
    if (const auto* number = std::get_if<int32_t>(&value)) {
      text += Decimal(*number);
    } else if (const auto* string = std::get_if<std::string>(&value)) {
      text += Quoted(FromUtf8(*string));
    } else {
      text += u"<" + Decimal(static_cast<int64_t>(std::get<std::vector<uint8_t>>(value).size())) + u" bytes>";
    }
  }
  return text;
}

MessageBus::MessageBus(Timeline& timeline) : timeline_(timeline) {
  const std::u16string path = LibraryPath();
  library_ = platform::Library::Load(path);
  const auto get_interface = library_.Function<QvGetInterfaceFn>("QvGetInterface");
  counts_ = library_.Function<OrvaneMessageCountsFn>("OrvaneMessageCounts");
  // Each lookup needs the one before it: a missing export, interface or bus leaves every later
  // pointer null.
  auto* root = get_interface != nullptr ? static_cast<msgbus::imsgbus*>(get_interface(&msgbus::imsgbus::iid)) : nullptr;
  IQvBaseInterface* bus = root != nullptr ? root->get_bus(nullptr) : nullptr;
  bus_ = bus != nullptr ? static_cast<msgbus::ibus*>(bus->QueryInterface(msgbus::ibus::iid)) : nullptr;
  // The bus is only used when both the bus and the count export were found, so bus_ is cleared
  // even if only counts_ is missing.
  if (bus_ == nullptr || counts_ == nullptr) {
    // A program built into a folder of its own runs without a bus, as a suite without one would.
    bus_ = nullptr;
    timeline_.Append(TimelineKind::kNote, u"no message bus: " + Quoted(path) + u" could not be used (" +
                                              FromUtf8(platform::Library::LastError()) + u")");
    return;
  }
  // These counts are the baseline, so Leaks reports only growth since the agent connected.
  counts_(&start_counts_);
  // The agent creates these two channels itself so that they exist by name for posting and for the
  // product.
  bus_->core()->create_channel(kFirewallChannel);
  bus_->core()->create_channel(kTrafficActionsChannel);
}

MessageBus::~MessageBus() = default;

std::vector<MessageBus::Values> MessageBus::Post(const std::string& channel, const Values& values) {
  const std::u16string channel_name = FromUtf8(channel);
  // Without a bus, nothing is posted and no further fault is logged; the constructor's note
  // already explains why.
  if (bus_ == nullptr) return {};
  msgbus::ichannel* target = bus_->core()->get_channel(channel.c_str());
  if (target == nullptr) {
    timeline_.Append(TimelineKind::kFault, u"bus: no channel " + Quoted(channel_name));
    return {};
  }
  // The box lives on this stack frame and is the reply context, so replies have to be in before
  // this call returns; the flush below is what the method waits on.
  ReplyBox box;
  {
    const msgbus::message_ptr message = Compose(values);
    if (!message) return {};
    // OnReply receives the box's address as its context, so replies from any delivery thread land
    // in this call's box.
    message->set_reply_callback(&MessageBus::OnReply, &box);
    message->commit();
    timeline_.Append(TimelineKind::kBusMessage, u"posted on " + channel_name + u": " + DescribeValues(values));
    // A nonzero result from post is logged with its code; the flush and the reply gathering still
    // run.
    if (const uint32_t result = target->post(message.get())) {
      timeline_.Append(TimelineKind::kFault, u"bus: post on " + Quoted(channel_name) + u" failed: " + Decimal(result));
    }
  }
  // The replies come on the bus's threads; they are recorded here, in the order they came.
  bus_->core()->flush();
  // The lock guards against a reply callback still writing to the box. Replies are logged in
  // arrival order and then returned by copy.
  common::MutexLock lock(box.mutex);
  for (const Values& reply : box.replies) {
    timeline_.Append(TimelineKind::kBusMessage, u"reply on " + channel_name + u": " + DescribeValues(reply));
  }
  return box.replies;
}

// Values are set in the given order; the message is left uncommitted, and Post commits it before
// posting.
msgbus::message_ptr MessageBus::Compose(const Values& values) {
  if (bus_ == nullptr) return {};
  msgbus::message_ptr message = msgbus::acquire_message(bus_);
  if (!message) {
    timeline_.Append(TimelineKind::kFault, u"bus: no message could be made");
    return message;
  }
  for (const auto& [key, value] : values) {
    if (const auto* number = std::get_if<int32_t>(&value)) {
      message->set_int32(key.c_str(), *number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      message->set_string(key.c_str(), text->c_str());
    } else {
      const auto& bytes = std::get<std::vector<uint8_t>>(value);
      // The length of a byte block is passed to the bus as a 32-bit count.
      message->set_binary(key.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
  }
  return message;
}

// Runs on a bus delivery thread; the values are read before the lock is taken, so the lock covers
// only the append.
void MessageBus::OnReply(msgbus::imessage* reply, void* context) {
  auto* box = static_cast<ReplyBox*>(context);
  Values values = ReadKnownValues(reply);
  common::MutexLock lock(box->mutex);
  box->replies.push_back(std::move(values));
}

std::vector<std::u16string> MessageBus::Leaks() const {
  if (bus_ == nullptr) return {};
  // Flushing first lets in-flight messages be delivered, so they are not counted as still held.
  bus_->core()->flush();
  OrvaneCounts counts{};
  counts_(&counts);
  std::vector<std::u16string> leaks;
  // For example, a baseline of 2 live messages and 5 now gives "3 message(s) never released".
  if (counts.live > start_counts_.live) {
    leaks.push_back(u"bus: " + Decimal(static_cast<int64_t>(counts.live - start_counts_.live)) +
                    u" message(s) never released");
  }
  // One line covers both over-release and use-after-release, each reported as its growth since the
  // baseline.
  if (counts.over_released > start_counts_.over_released ||
      counts.used_after_release > start_counts_.used_after_release) {
    leaks.push_back(u"bus: " + Decimal(static_cast<int64_t>(counts.over_released - start_counts_.over_released)) +
                    u" release(s) of a released message, " +
                    Decimal(static_cast<int64_t>(counts.used_after_release - start_counts_.used_after_release)) +
                    u" use(s) after release");
  }
  return leaks;
}

}  // namespace agent
