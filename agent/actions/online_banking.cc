// Scenario actions of the online-banking protection (alerts about banking sites on the bus) and of
// the log-on sessions and the input desktop the product sees.

#include <optional>
#include <string>

#include "agent/agent.h"
#include "agent/online_banking.h"
#include "agent/scenario_actions.h"

namespace agent {

void AddOnlineBankingActions(ActionTable& table) {
  const std::string family = "online banking and sessions";
  table.Add({.name = "banking_alert",
             .family = family,
             .help = "the online-banking protection reports a banking or shopping site, on \"cl.tolmar.actions\"",
             .args = {{"ask_user", ArgType::kInt32, "non-zero: ask with a popup; 0: start the secure browser at once",
                       1},
                      {"url", ArgType::kString, "the site's address", "https://www.examplebank.com/login"},
                      {"user", ArgType::kString, "the user the protection names", "alex"},
                      {"pid", ArgType::kInt32, "the process that opened the site (0 or -1: none)", 4242},
                      {"session", ArgType::kUInt32, "the event's session (4294967295: unknown)", 1},
                      {"application", ArgType::kString, "the path of the process that opened the site",
                       "C:\\Program Files\\Browser\\browser.exe"},
                      {"referrer", ArgType::kString, "the page the user came from", ""},
                      {"desktop", ArgType::kString, "the desktop the protection names", ""},
                      {"creation_time", ArgType::kUInt64, "the creation time of the process that opened the site", 0}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Every field is read when the step is built, and the runner sends the completed
               // alert through SendBankingAlert.
               BankingAlert alert;
               alert.ask_user = args.Int32("ask_user");
               alert.url = args.Text("url");
               alert.user = args.Text("user");
               alert.process_id = args.Int32("pid");
               alert.session = args.UInt32("session");
               alert.application = args.Text("application");
               alert.referrer = args.Text("referrer");
               alert.desktop = args.Text("desktop");
               // The argument is read unsigned and cast to the alert's signed field.
               alert.creation_time = static_cast<int64_t>(args.UInt64("creation_time"));
               return [alert](ScenarioContext& context) { SendBankingAlert(context.agent, alert); };
             }});
  table.Add({.name = "session",
             .family = family,
             .help = "sets the session the agent runs in and the session at the console",
             .args = {{"current", ArgType::kUInt32, "the agent's session", std::nullopt, true},
                      {"current_error", ArgType::kUInt32,
                       "makes the agent's session unreadable, reads failing with this error number", std::nullopt,
                       true},
                      {"active", ArgType::kUInt32, "the session at the console", std::nullopt, true},
                      {"no_active", ArgType::kBoolean, "true: no session is at the console", false}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Contradicting pairs are refused at build time: a readable current session
               // together with an error for it, or a named active session together with no console
               // session.
               if (args.Has("current") && args.Has("current_error")) {
                 throw ScenarioError("\"current\" and \"current_error\" do not go together");
               }
               if (args.Has("active") && args.Boolean("no_active")) {
                 throw ScenarioError("\"active\" and \"no_active\" do not go together");
               }
               // An unset optional means "leave as it is", so the runner touches only what the
               // step gives.
               std::optional<uint32_t> current, error, active;
               if (args.Has("current")) current = args.UInt32("current");
               if (args.Has("current_error")) error = args.UInt32("current_error");
               if (args.Has("active")) active = args.UInt32("active");
               const bool no_active = args.Boolean("no_active");
               return [=](ScenarioContext& context) {
                 HostSessions& sessions = context.agent.host_environment().sessions();
                 // At most one of the next two calls happens, because "current" and
                 // "current_error" are exclusive.
                 if (current) sessions.SetCurrent(*current);
                 if (error) sessions.MakeCurrentUnreadable(*error);
                 // SetActive receives the optional itself. With no_active it is empty, meaning no
                 // console session; with "active" it carries the id. When neither is given, the
                 // console session is left alone.
                 if (active || no_active) sessions.SetActive(active);
               };
             }});
  table.Add({.name = "input_desktop",
             .family = family,
             .help = "sets the desktop that receives input",
             .args = {{"name", ArgType::kString, "the desktop's name; empty: none does", "Default"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const std::u16string name = args.Text("name");
               // The name is passed as given; an empty one means no desktop receives input.
               return [=](ScenarioContext& context) { context.agent.host_environment().sessions().SetInputDesktop(name); };
             }});
}

}  // namespace agent
