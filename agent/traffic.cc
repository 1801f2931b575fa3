/*
 * Builds the byte layouts and bus values with which the agent plays the traffic scanner and the
 * inspection service. Numbers are written little-endian and strings as length-prefixed UTF-16. An
 * infected mail becomes a record carried as "data" in an "ignis.traffic" message, which is
 * composed, committed and handed to IgnisTrafficFake with a readable description. A web threat
 * becomes a payload posted as a request on the traffic-actions channel.
 */
#include "agent/traffic.h"

#include "agent/agent.h"
#include "agent/components/ignis_traffic_fake.h"
#include "agent/text.h"

namespace agent {
namespace {

// Writes the low sizeof(T) bytes, lowest first; a negative signed value is written as its
// two's-complement bytes.
template <class T>
void PutLittleEndian(std::vector<uint8_t>& out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// The prefix counts UTF-16 units, not bytes, so u"ab" takes 4 + 2 * 2 = 8 bytes.
void PutUtf16(std::vector<uint8_t>& out, const std::u16string& text) {
  PutLittleEndian(out, static_cast<int32_t>(text.size()));
  for (const char16_t unit : text) PutLittleEndian(out, static_cast<uint16_t>(unit));
}

}  // namespace

std::vector<uint8_t> EmailRecord(const InfectedMail& mail) {
  std::vector<uint8_t> record;
  PutLittleEndian(record, mail.version);
  PutLittleEndian(record, mail.source);
  // The event id goes last, after the six descriptive strings, in this fixed order.
  for (const std::u16string* text : {&mail.sender, &mail.subject, &mail.item, &mail.threat, &mail.recipient,
                                     &mail.server, &mail.event_id}) {
    PutUtf16(record, *text);
  }
  // The three trailing numbers take 4 + 4 + 8 = 16 bytes, so a cut of 16 removes exactly them.
  PutLittleEndian(record, uint32_t{1});
  PutLittleEndian(record, uint32_t{0});
  PutLittleEndian(record, uint64_t{0});
  // A cut as large as the whole record or larger leaves it empty rather than wrapping.
  record.resize(mail.cut < record.size() ? record.size() - mail.cut : 0);
  return record;
}

MessageBus::Values InfectedMailMessage(const InfectedMail& mail, std::optional<std::vector<uint8_t>> data) {
  MessageBus::Values values{{"module", std::string("ignis.traffic")}, {"method", mail.method}};
  // With no data the message has no "data" value at all, which differs from an empty one.
  if (data) values.emplace_back("data", std::move(*data));
  return values;
}

void ReportTrafficMessage(Agent& agent, const MessageBus::Values& values, const std::u16string& what) {
  // A message that fails to compose is dropped without any delivery or timeline text.
  const msgbus::message_ptr message = agent.bus().Compose(values);
  if (!message) return;
  message->commit();
  agent.fake<IgnisTrafficFake>().Deliver(message.get(), what + u": " + DescribeValues(values));
}

void ReportInfectedMail(Agent& agent, const InfectedMail& mail) {
  ReportTrafficMessage(agent, InfectedMailMessage(mail, EmailRecord(mail)),
                       u"infected mail, event " + Quoted(mail.event_id));
}

std::vector<uint8_t> WebPopupPayload(const WebThreat& threat) {
  std::vector<uint8_t> payload;
  PutLittleEndian(payload, threat.signature);
  // The name is written as a byte count followed by its raw 8-bit bytes, unlike the UTF-16 title
  // and text.
  PutLittleEndian(payload, static_cast<int32_t>(threat.payload_name.size()));
  payload.insert(payload.end(), threat.payload_name.begin(), threat.payload_name.end());
  PutUtf16(payload, threat.title);
  PutUtf16(payload, threat.text);
  // The session is appended only when present, so with none the payload ends right after the text.
  if (threat.session) PutLittleEndian(payload, *threat.session);
  return payload;
}

void PostWebThreat(Agent& agent, const WebThreat& threat) {
  agent.bus().Post(kTrafficActionsChannel, {{"module", std::string("ignis.traffic")},
                                            {"method", threat.method},
                                            {"message.type", std::string("request")},
                                            {"sender", threat.sender},
                                            {"destination", std::string("brenwick.dll")},
                                            {"message.pid", int32_t{4242}},
                                            {"message.data", WebPopupPayload(threat)}});
}

}  // namespace agent
