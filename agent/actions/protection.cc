// Scenario actions of the protection components: attempts the protected-files feature blocked and
// the outcomes of the ransomware remediation.

#include "agent/agent.h"
#include "agent/components/ferrix_fake.h"
#include "agent/components/ransomware_recover_fake.h"
#include "agent/scenario_actions.h"

namespace agent {
namespace {

// Gives nullopt when the argument was left out, and reads it with `Text` only when `Has` confirms
// it is present. This keeps a left-out optional argument apart from one that was given.
std::optional<std::u16string> OptionalText(const StepArgs& args, std::string_view name) {
  if (!args.Has(name)) return std::nullopt;
  return args.Text(name);
}

}  // namespace

// Registers the three protection actions under one family. Each `make` reads and checks its
// arguments when the step is built, so a bad argument fails before the scenario runs. It returns a
// runner holding copies of the values, which reaches the agent's fakes only when the step runs.
void AddProtectionActions(ActionTable& table) {
  const std::string family = "protection components";
  table.Add(
      {.name = "protected_file_blocked",
       .family = family,
       .help = "the protected-files feature stopped an application from changing a protected file "
               "(\"ferrixclient\")",
       .args = {{"application", ArgType::kString, "the application's path; left out: the component names none",
                 std::nullopt, true},
                {"accessed", ArgType::kString, "the protected file's path", "C:\\Users\\Public\\Documents\\taxes.xlsx"},
                {"first", ArgType::kBoolean, "the application's first attempt (later ones are not shown)", true},
                {"description", ArgType::kString,
                 "the description in the application's version information; left out: as it was", std::nullopt, true}},
       .make = [](const StepArgs& args) -> ScenarioStepRunner {
         // Built at make time. `application` stays nullopt when the argument was left out, which
         // the check below relies on.
         const BlockedAttempt attempt{.application = OptionalText(args, "application"),
                                      .accessed = args.Text("accessed"),
                                      .first = args.Boolean("first")};
         const std::optional<std::u16string> description = OptionalText(args, "description");
         // A description is written against the application's path, so it needs one. Rejecting the
         // pair here, when the step is made, also keeps the runner's `*attempt.application` from
         // dereferencing an empty optional.
         if (description && !attempt.application) {
           throw ScenarioError("protected_file_blocked: a description needs the application's path");
         }
         return [=](ScenarioContext& context) {
           // Runs before the attempt is raised, so the version description is already in the host
           // environment when the fake reports the attempt.
           if (description) {
             context.agent.host_environment().file_versions().SetDescription(*attempt.application, description);
           }
           context.agent.fake<FerrixFake>().RaiseBlockedAttempt(attempt);
         };
       }});
  table.Add(
      {.name = "ransomware_restored",
       .family = family,
       .help = "the ransomware remediation restored a pack of files (\"ransomware_recover_client\")",
       .args = {{"packid", ArgType::kString, "the pack's id; left out: none (null)", std::nullopt, true},
                {"pack_status", ArgType::kUInt32, "1 restored, 2 partly, 4 not restored", 1},
                {"recover_type", ArgType::kUInt32, "0 nothing was kept to restore from, else how it was restored", 1},
                {"event_id", ArgType::kUInt64, "the event's id"}},
       .make = [](const StepArgs& args) -> ScenarioStepRunner {
         // The pack is built once at make time; `packid` is nullopt when left out. Neither
         // `pack_status` nor `recover_type` is range-checked here: any 32-bit value reaches the
         // fake as given.
         const RestoredPack pack{.packid = OptionalText(args, "packid"),
                                 .pack_status = args.UInt32("pack_status"),
                                 .recover_type = args.UInt32("recover_type"),
                                 .event_id = args.UInt64("event_id")};
         // Captures the pack by value, so each run of the step raises the same record.
         return [=](ScenarioContext& context) { context.agent.fake<RansomwareRecoverFake>().RaiseRestored(pack); };
       }});
  table.Add({.name = "ransomware_key_restored",
             .family = family,
             .help = "the ransomware remediation restored an encryption key (\"ransomware_recover_client\")",
             .args = {},
             .make = [](const StepArgs&) -> ScenarioStepRunner {
               // Takes no arguments. Its runner only asks the ransomware fake to report a restored
               // key.
               return [](ScenarioContext& context) { context.agent.fake<RansomwareRecoverFake>().RaiseKeyRestored(); };
             }});
}

}  // namespace agent
