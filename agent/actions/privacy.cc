// Scenario actions of the privacy protection: camera and microphone accesses.

#include "agent/agent.h"
#include "agent/components/privacy_protection_fake.h"
#include "agent/scenario_actions.h"

namespace agent {
namespace {

// The arguments both accesses take.
std::vector<ArgSpec> AccessArgs(std::vector<ArgSpec> own) {
  // The shared arguments come first and each action's own arguments are appended after them. For
  // example, camera_access adds "allowed" and "notify".
  std::vector<ArgSpec> args = {
      {"event_id", ArgType::kUInt64, "the access's event id"},
      {"application", ArgType::kString, "the process's path; left out: the component names none", std::nullopt, true},
      {"name", ArgType::kString, "the application's display name; left out: none", std::nullopt, true},
      {"pid", ArgType::kUInt32, "the process id", 4242},
      {"flags", ArgType::kUInt32, "the component's flags: 16 about the event, 8 the alternate text", 0},
      {"for_user", ArgType::kBoolean, "the component's flag argument; false: not for this user's notifications", true}};
  args.insert(args.end(), own.begin(), own.end());
  return args;
}

// An argument that was left out gives std::nullopt. One that is present, even if empty, gives its
// text.
std::optional<std::u16string> OptionalText(const StepArgs& args, std::string_view name) {
  if (!args.Has(name)) return std::nullopt;
  return args.Text(name);
}

}  // namespace

void AddPrivacyActions(ActionTable& table) {
  const std::string family = "privacy components";
  table.Add(
      {.name = "camera_access",
       .family = family,
       .help = "the privacy protection allowed or blocked an application's use of the webcam (\"privprot.client\")",
       .args = AccessArgs({{"allowed", ArgType::kBoolean, "true allowed, false blocked"},
                           {"notify", ArgType::kBoolean, "the component asks to tell the user (allowed only)", false}}),
       .make = [](const StepArgs& args) -> ScenarioStepRunner {
         // The access is built at build time and copied into the runner, so every run raises the
         // same access.
         const CameraAccess access{.process_id = args.UInt32("pid"),
                                   .process_path = OptionalText(args, "application"),
                                   .display_name = OptionalText(args, "name"),
                                   .allowed = args.Boolean("allowed"),
                                   .notify = args.Boolean("notify"),
                                   .flags = args.UInt32("flags"),
                                   .event_id = args.UInt64("event_id")};
         // for_user is not part of the access record. It goes to RaiseCameraAccess as a separate
         // argument.
         const bool for_user = args.Boolean("for_user");
         return [=](ScenarioContext& context) {
           context.agent.fake<PrivacyProtectionFake>().RaiseCameraAccess(access, for_user);
         };
       }});
  table.Add({.name = "microphone_access",
             .family = family,
             .help = "an application started using the microphone (\"privprot.client\")",
             .args = AccessArgs({{"notify", ArgType::kBoolean, "the component asks to tell the user", true}}),
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Differs from camera_access in having no "allowed" field and in "notify"
               // defaulting to true instead of false.
               const MicrophoneAccess access{.process_id = args.UInt32("pid"),
                                             .process_path = OptionalText(args, "application"),
                                             .display_name = OptionalText(args, "name"),
                                             .notify = args.Boolean("notify"),
                                             .flags = args.UInt32("flags"),
                                             .event_id = args.UInt64("event_id")};
               const bool for_user = args.Boolean("for_user");
               return [=](ScenarioContext& context) {
                 context.agent.fake<PrivacyProtectionFake>().RaiseMicrophoneAccess(access, for_user);
               };
             }});
}

}  // namespace agent
