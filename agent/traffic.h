#pragma once
// The suite's traffic scanner and traffic-inspection service as the agent plays them: infected mail
// reported through "ignis.traffic.comm", and popup requests posted on "cl.ignis.traffic.actions",
// in the layouts the two use.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/host_sessions.h"
#include "agent/message_bus.h"

namespace agent {

class Agent;

// An infected mail as the scanner reports it.
struct InfectedMail {
  uint32_t version = 1;
  uint32_t source = 1;  // 1 POP3, 2 SMTP
  std::u16string event_id;
  std::u16string sender = u"billing@invoices.example";
  std::u16string subject = u"Your invoice";
  std::u16string item = u"invoice.pdf.exe";
  std::u16string threat = u"Trojan.Dropper";
  std::u16string recipient = u"user@example.com";
  std::u16string server = u"mail.example.com";
  size_t cut = 0;  // bytes cut from the record's end
  std::string method = "email_infected_item";
};

// The record ("data") of `mail`: version, source, six strings, the event id and three numbers.
std::vector<uint8_t> EmailRecord(const InfectedMail& mail);
// The scanner's message of `mail`; no "data" when `data` is none.
MessageBus::Values InfectedMailMessage(const InfectedMail& mail, std::optional<std::vector<uint8_t>> data);
// Delivers the message with the values `values` to the product's listeners.
void ReportTrafficMessage(Agent& agent, const MessageBus::Values& values, const std::u16string& what);
void ReportInfectedMail(Agent& agent, const InfectedMail& mail);

// A popup request of the traffic-inspection service.
struct WebThreat {
  std::u16string title = u"Dangerous website blocked";
  std::u16string text = u"The page you tried to open spreads malware.";
  std::optional<uint32_t> session = HostSessions::kDefaultSession;  // none: the request ends before it
  std::string sender = "kelvane.dll";
  std::string method = "ignistraffic.msg-popup";
  std::string payload_name = "ignistraffic.msg-popup";
  uint64_t signature = 0x9dddce5736084c03;
};

// The request's payload ("message.data").
std::vector<uint8_t> WebPopupPayload(const WebThreat& threat);
// Posts the request on "cl.ignis.traffic.actions".
void PostWebThreat(Agent& agent, const WebThreat& threat);

}  // namespace agent
