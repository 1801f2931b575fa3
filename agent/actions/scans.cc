// Scenario actions of the scanning components: the script scanning's and the real-time scan's
// detections, stored in the events storage.

#include "agent/scans.h"

#include "agent/agent.h"
#include "agent/scenario_actions.h"

namespace agent {

// Registers four scanning actions. Each `make` reads its arguments at build time and returns a
// runner that passes the agent and the captured values to one of the `Store...` functions, which
// put the event into the events storage.
void AddScanActions(ActionTable& table) {
  const std::string family = "scanning components";
  table.Add({.name = "script_detection",
             .family = family,
             .help = "the script scanning blocked a PowerShell script or an Office macro (an \"EventsStorageClient\" "
                     "event)",
             .args = {{"event_id", ArgType::kUInt64, "the event's id"},
                      {"kind", ArgType::kString, "\"powershell\" or \"office\"", "powershell"},
                      {"name", ArgType::kString, "the script's name, or the path of the macro's document"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // The event id is read here and passed unchanged to the store call; this code does
               // not check it for uniqueness.
               const uint64_t event_id = args.UInt64("event_id");
               const std::string kind = args.String("kind");
               // Checked when the step is made, so a misspelt kind fails the scenario at build
               // time instead of storing a detection of the wrong kind. The comparison is exact
               // and case-sensitive, so "PowerShell" is rejected.
               if (kind != "powershell" && kind != "office") {
                 throw ScenarioError("argument \"kind\" must be \"powershell\" or \"office\"");
               }
               // Only the two accepted strings get past the check above, so the else branch of
               // this conditional is always the Office macro.
               const ScriptKind script = kind == "powershell" ? ScriptKind::kPowerShell : ScriptKind::kOfficeMacro;
               // The same argument serves both kinds: a script's name for PowerShell, a document's
               // path for a macro.
               const std::u16string name = args.Text("name");
               return [=](ScenarioContext& context) { StoreScriptDetection(context.agent, event_id, script, name); };
             }});
  table.Add(
      {.name = "file_detection",
       .family = family,
       .help = "the real-time scan blocked an infected file (an \"EventsStorageClient\" event)",
       .args = {{"event_id", ArgType::kUInt64, "the event's id"},
                {"file", ArgType::kString, "the file's path"},
                {"process_stopped", ArgType::kBoolean, "the process that opened the file was stopped too", false}},
       .make = [](const StepArgs& args) -> ScenarioStepRunner {
         const uint64_t event_id = args.UInt64("event_id");
         const std::u16string file = args.Text("file");
         // Defaults to false, so a plain `file_detection` step records only the blocked file.
         const bool process_stopped = args.Boolean("process_stopped");
         return [=](ScenarioContext& context) { StoreFileDetection(context.agent, event_id, file, process_stopped); };
       }});
  table.Add(
      {.name = "file_cleaned",
       .family = family,
       .help = "the real-time scan cleaned an infected file; with \"restart_needed\", cleaning waits for a "
               "restart (an \"EventsStorageClient\" event)",
       .args = {{"event_id", ArgType::kUInt64, "the event's id"},
                {"restart_needed", ArgType::kBoolean, "the file is in use: it is cleaned at the next restart", false}},
       .make = [](const StepArgs& args) -> ScenarioStepRunner {
         const uint64_t event_id = args.UInt64("event_id");
         const bool restart_needed = args.Boolean("restart_needed");
         // One action covers two outcomes. With `restart_needed`, a restart-needed event is stored
         // under the event id instead of a cleaned-file event, and never both.
         return [=](ScenarioContext& context) {
           if (restart_needed) {
             StoreRestartNeeded(context.agent, event_id);
           } else {
             StoreFileCleaned(context.agent, event_id);
           }
         };
       }});
  table.Add({.name = "unwanted_application",
             .family = family,
             .help = "the real-time scan blocked a potentially unwanted application (an \"EventsStorageClient\" event)",
             .args = {{"event_id", ArgType::kUInt64, "the event's id"},
                      {"name", ArgType::kString, "the application's display name"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Only the id and display name are taken; no path or kind is recorded for an
               // unwanted application.
               const uint64_t event_id = args.UInt64("event_id");
               const std::u16string name = args.Text("name");
               return [=](ScenarioContext& context) { StoreUnwantedApplication(context.agent, event_id, name); };
             }});
}

}  // namespace agent
