/*
 * Plays the protection side of the online-banking exchange. It serializes an alert into the
 * protection's byte layout, wraps it in a bus message and posts it, and listens on the same
 * channel for the product's answers. Answers arrive on bus delivery threads, where Receive filters
 * and decodes them and queues them under mutex_. Settle, called from the agent's own thread,
 * flushes the bus, moves the queue into records_ and writes each entry to the timeline. Records
 * therefore sees answers only after a settle, which it performs itself.
 */
#include "agent/online_banking.h"

#include "agent/agent.h"
#include "agent/text.h"
#include "agent/timeline.h"
#include "bus/message.h"

namespace agent {
namespace {

constexpr int32_t kProtectionMessageType = 1;
constexpr int32_t kShowAlert = 10;
constexpr int32_t kNotification = 6;
constexpr int32_t kDecision = 4;

// The fields of the product's records, as the protection reads them.
constexpr size_t kNotificationUrl = 8, kNotificationUser = 4178, kNotificationResult = 4724;
constexpr size_t kDecisionValue = 12, kDecisionUrl = 28, kDecisionUser = 4198;
constexpr size_t kUrlUnits = 2085, kUserUnits = 273, kResultUnits = 33;

// Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Writes a 32-bit count of UTF-16 units, then each unit low byte first, with no terminator. For
// example u"ab" becomes 02 00 00 00 61 00 62 00.
void PutString(std::vector<uint8_t>& bytes, const std::u16string& text) {
  PutU32(bytes, static_cast<uint32_t>(text.size()));
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  // A record too short to hold all four bytes reads as 0, which looks the same as a stored zero.
  if (bytes.size() < offset + 4) return 0;
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// The zero-ended text of the field of `units` units at `offset`; empty when the record is shorter.
std::u16string TextAt(const std::vector<uint8_t>& bytes, size_t offset, size_t units) {
  std::u16string text;
  // Stops at the field's width, at a zero unit, or when the next whole unit would run past the
  // end; an odd trailing byte is ignored.
  for (size_t i = 0; i < units && offset + 2 * i + 1 < bytes.size(); ++i) {
    const auto unit = static_cast<char16_t>(bytes[offset + 2 * i] | (bytes[offset + 2 * i + 1] << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

// A result naming the agent's process reads the same in every run: its id and creation time masked.
std::u16string ShownResult(const std::u16string& result) {
  // The pid is masked first, and the prefix check below relies on that masked form.
  std::u16string shown = WithAgentPidMasked(result);
  const std::u16string_view agent = u"qvagent:<agent pid>:";
  // Everything after the prefix is replaced, so runs with different creation times show the same
  // text.
  if (shown.starts_with(agent)) shown = std::u16string(agent) + u"<creation time>";
  return shown;
}

std::u16string Shortened(const std::u16string& text) {
  constexpr size_t kShown = 80;
  // Text longer than 80 units keeps its first 80 and names the full length; a 100-unit URL shows
  // its start plus "... (100 units)".
  return text.size() <= kShown ? text : text.substr(0, kShown) + u"... (" + Decimal(int64_t(text.size())) + u" units)";
}

}  // namespace

// Fields are written in a fixed order. process_id is stored as its 32-bit pattern, so a negative
// id keeps its two's-complement bits.
std::vector<uint8_t> SerializeBankingAlert(const BankingAlert& alert) {
  std::vector<uint8_t> bytes;
  PutU32(bytes, static_cast<uint32_t>(alert.ask_user));
  PutString(bytes, alert.url);
  PutString(bytes, alert.user);
  PutU32(bytes, static_cast<uint32_t>(alert.process_id));
  PutU32(bytes, alert.session);
  PutString(bytes, alert.application);
  PutString(bytes, alert.referrer);
  const auto time = static_cast<uint64_t>(alert.creation_time);
  // The 64-bit creation time is written as two 32-bit words, low word first.
  PutU32(bytes, static_cast<uint32_t>(time));
  PutU32(bytes, static_cast<uint32_t>(time >> 32));
  PutString(bytes, alert.desktop);
  return bytes;
}

MessageBus::Values BankingAlertMessage(std::vector<uint8_t> data) {
  using namespace msgbus::keys;
  // The source value marks the message as the protection's own; Receive uses it to skip the alert
  // when it comes back on the channel.
  return {{kModule, std::string("online.banking")},
          {kMethod, std::string("onlinebankingmsg-message")},
          {kSource, std::string(kOnlineBankingSource)},
          {kOnlineBankingType, kProtectionMessageType},
          {kOnlineBankingEncapType, kShowAlert},
          {kOnlineBankingData, std::move(data)}};
}

void SendBankingAlert(Agent& agent, const BankingAlert& alert) {
  // The replies that Post gathers are dropped here; the product's answers arrive separately,
  // through OnlineBankingProtection.
  agent.bus().Post(kOnlineBankingChannel, BankingAlertMessage(SerializeBankingAlert(alert)));
}

OnlineBankingProtection::OnlineBankingProtection(MessageBus& bus, Timeline& timeline) : bus_(bus), timeline_(timeline) {
  // Without a bus no subscription is made, and the destructor then has nothing to undo.
  if (!bus_) return;
  // Subscribes on the same channel the alerts go to, so both the alerts and the answers reach
  // Receive.
  msgbus::ichannel* channel = bus_.bus()->core()->create_channel(kOnlineBankingChannel);
  subscription_ = channel != nullptr ? channel->create_subscription() : nullptr;
  // `this` is the callback context, so the subscription must be destroyed before this object is,
  // which the destructor does.
  if (subscription_ != nullptr) subscription_->set_callback(&OnlineBankingProtection::OnMessage, this, 0);
}

OnlineBankingProtection::~OnlineBankingProtection() {
  if (subscription_ == nullptr) return;
  // The subscription is destroyed through the channel it reports; if it reports none, nothing is
  // destroyed.
  if (msgbus::ichannel* channel = subscription_->channel()) channel->destroy_subscription(subscription_);
}

void OnlineBankingProtection::Settle() {
  if (!bus_) return;
  // Flushing lets queued messages reach Receive before the queue is taken.
  bus_.bus()->core()->flush();
  std::vector<Delivered> delivered;
  {
    common::MutexLock lock(mutex_);
    // The swap takes the whole queue in one locked step, and records_ gets the records in delivery
    // order in that same step. The timeline writes happen after the lock is dropped, so delivery
    // threads wait only briefly.
    delivered.swap(delivered_);
    for (const Delivered& one : delivered) records_.push_back(one.record);
  }
  for (Delivered& one : delivered) {
    timeline_.Append(TimelineKind::kBusMessage, std::move(one.text), {std::nullopt, std::move(one.fields)});
  }
}

std::vector<BankingRecord> OnlineBankingProtection::Records() {
  Settle();
  common::MutexLock lock(mutex_);
  return records_;
}

void OnlineBankingProtection::OnMessage(msgbus::imessage* message, void* context) {
  static_cast<OnlineBankingProtection*>(context)->Receive(message);
}

void OnlineBankingProtection::Receive(msgbus::imessage* message) {
  using namespace msgbus::keys;
  // Absent keys read as empty optionals, and the check below rejects those messages.
  const auto source = msgbus::read_string(message, kSource);
  const auto type = msgbus::read_int32(message, kOnlineBankingEncapType);
  // The protection's own alerts, and what is not of the module, are no answers.
  if (msgbus::read_string(message, kModule) != "online.banking" || !source || source == kOnlineBankingSource ||
      !type) {
    return;
  }
  BankingRecord record;
  record.encapsulated_type = *type;
  record.source = *source;
  if (const auto data = msgbus::read_binary(message, kOnlineBankingData)) record.bytes.assign(data->begin(), data->end());
  record.size = record.bytes.size();
  // The first two 32-bit words are kept as read, whatever the type; a record shorter than a word
  // gives 0 for that word.
  record.size_field = U32At(record.bytes, 0);
  record.type_field = U32At(record.bytes, 4);
  std::u16string text;
  if (*type == kNotification) {
    // The fixed offsets and widths at the top of the file locate each field; a shorter record
    // leaves the field empty.
    record.url = TextAt(record.bytes, kNotificationUrl, kUrlUnits);
    record.user = TextAt(record.bytes, kNotificationUser, kUserUnits);
    record.result = TextAt(record.bytes, kNotificationResult, kResultUnits);
    text = u"online banking: notification url=" + Quoted(Shortened(record.url)) + u", user=" + Quoted(record.user) +
           u", result=" + Quoted(ShownResult(record.result));
  } else if (*type == kDecision) {
    // A decision's value is read as unsigned and kept as a signed 32-bit number.
    record.decision = static_cast<int32_t>(U32At(record.bytes, kDecisionValue));
    record.url = TextAt(record.bytes, kDecisionUrl, kUrlUnits);
    record.user = TextAt(record.bytes, kDecisionUser, kUserUnits);
    text = u"online banking: decision " + Decimal(record.decision) + u" url=" + Quoted(Shortened(record.url)) +
           u", user=" + Quoted(record.user);
  } else {
    // Any other type is logged only by its type and size; its url, user and result stay empty.
    text = u"online banking: message of type " + Decimal(*type) + u", " + Decimal(int64_t(record.size)) + u" bytes";
  }
  // Built before the record is moved below; decision stays 0 for anything that is not a decision
  // record.
  nlohmann::json fields = {{"channel", kOnlineBankingChannel},
                           {"type", *type},
                           {"decision", record.decision},
                           {"url", ToUtf8(record.url)},
                           {"user", ToUtf8(record.user)},
                           {"result", ToUtf8(ShownResult(record.result))}};
  // Only the append is locked; the decoding above runs outside the lock on the delivery thread.
  common::MutexLock lock(mutex_);
  delivered_.push_back({std::move(record), std::move(text), std::move(fields)});
}

}  // namespace agent
