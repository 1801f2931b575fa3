// Scenario actions of the product state controller: profiles, full screen, the settings record.

#include "agent/agent.h"
#include "agent/scenario_actions.h"

namespace agent {

void AddProductStateActions(ActionTable& table) {
  // Each action below reads its values at build time and forwards them to the product state
  // controller when it runs.
  const std::string family = "product state";
  table.Add({.name = "profile",
             .family = family,
             .help = "sets the profile state and delivers OnStateChanged (2 and 3: a profile is active)",
             .args = {{"state", ArgType::kUInt32,
                       "the profile state: 1 inactive, 2 active, 3 active by an application, 4 suspended"},
                      {"profile", ArgType::kUInt32, "the profile's id", 1}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const uint32_t state = args.UInt32("state");
               // The state and profile are passed to SetProfileState as given, with no range check
               // here.
               const uint32_t profile = args.UInt32("profile");
               return [state, profile](ScenarioContext& context) {
                 context.agent.product_state().SetProfileState(state, profile);
               };
             }});
  table.Add({.name = "full_screen",
             .family = family,
             .help = "an application enters or leaves full-screen mode: delivers OnFullScreenModeChanged",
             .args = {{"value", ArgType::kBoolean, "true when an application is in full-screen mode"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const bool on = args.Boolean("value");
               // Only the boolean is forwarded; SetFullScreen is what delivers the change.
               return [on](ScenarioContext& context) { context.agent.product_state().SetFullScreen(on); };
             }});
  table.Add({.name = "settings",
             .family = family,
             .help = "sets the full-screen field of the settings record and delivers OnSettingsChanged; the "
                     "product reads the record on its next GetSettingsAsync",
             .args = {{"full_screen", ArgType::kBoolean, "the settings record's full-screen field"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const bool full_screen = args.Boolean("full_screen");
               // The runner changes only the settings record's full-screen field, through
               // SetFullScreenSetting.
               return [full_screen](ScenarioContext& context) {
                 context.agent.product_state().SetFullScreenSetting(full_screen);
               };
             }});
}

}  // namespace agent
