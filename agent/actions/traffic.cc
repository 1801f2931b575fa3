// Scenario actions of the traffic components: infected mail reported by the traffic scanner
// ("ignis.traffic.comm") and popup requests of the traffic-inspection service on the bus.

#include "agent/agent.h"
#include "agent/scenario_actions.h"
#include "agent/traffic.h"

namespace agent {

// Registers two traffic actions. Each one fills a plain record from its arguments at make time and
// hands a copy to a reporting function at run time: infected mail goes through
// `ReportInfectedMail`, popup requests go onto the bus through `PostWebThreat`.
void AddTrafficActions(ActionTable& table) {
  const std::string family = "traffic components";
  table.Add({.name = "infected_mail",
             .family = family,
             .help = "the traffic scanner found an infected item in a mail (\"ignis.traffic.comm\")",
             .args = {{"event_id", ArgType::kString, "the console event the popup's link selects"},
                      {"source", ArgType::kUInt32, "1 received over POP3, 2 sent over SMTP; others are not shown", 1},
                      {"version", ArgType::kUInt32, "the record's version; only 1 is understood", 1},
                      {"truncate", ArgType::kUInt32, "bytes cut from the record's end", 0},
                      {"method", ArgType::kString, "the message's method", "email_infected_item"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Every field can be overridden, so a scenario can send well-formed records or
               // deliberately odd ones: a source that is not shown, an unknown version, or a
               // shortened record.
               InfectedMail mail;
               mail.event_id = args.Text("event_id");
               mail.source = args.UInt32("source");
               mail.version = args.UInt32("version");
               // The `truncate` argument lands in the field `cut`, the number of bytes removed
               // from the end of the record. The default of 0 keeps the record whole.
               mail.cut = args.UInt32("truncate");
               // The method can be changed from `email_infected_item` to send a message under
               // another method name.
               mail.method = args.String("method");
               return [mail](ScenarioContext& context) { ReportInfectedMail(context.agent, mail); };
             }});
  table.Add({.name = "web_threat",
             .family = family,
             .help = "the traffic-inspection service asks for a popup on \"cl.ignis.traffic.actions\"",
             .args = {{"title", ArgType::kString, "the popup's title", "Dangerous website blocked"},
                      {"text", ArgType::kString, "the popup's text", "The page you tried to open spreads malware."},
                      {"session", ArgType::kUInt32, "the session the popup is meant for (the agent runs in 1)", 1},
                      {"without_session", ArgType::kBoolean, "the request ends before its session id", false},
                      {"sender", ArgType::kString, "who sends the request", "kelvane.dll"},
                      {"payload_name", ArgType::kString, "the name inside the payload", "ignistraffic.msg-popup"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               WebThreat threat;
               threat.title = args.Text("title");
               threat.text = args.Text("text");
               // When `without_session` is true, the conditional never evaluates the `session`
               // argument, so any value given for it is ignored and the request carries no session
               // id.
               threat.session = args.Boolean("without_session") ? std::nullopt
                                                                : std::optional<uint32_t>(args.UInt32("session"));
               // The sender and payload name have defaults but can be replaced, to send requests
               // from another sender or under another payload name.
               threat.sender = args.String("sender");
               threat.payload_name = args.String("payload_name");
               // The record is captured by value, so later runs of the step post identical
               // requests.
               return [threat](ScenarioContext& context) { PostWebThreat(context.agent, threat); };
             }});
}

}  // namespace agent
