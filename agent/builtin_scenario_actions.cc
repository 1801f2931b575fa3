// The scenario actions every scenario can use: product state changes, acting as the user on popups,
// moving time, and notes.

#include "agent/agent.h"
#include "agent/scenario_actions.h"
#include "agent/text.h"

namespace agent {
namespace {

// An action on a popup on screen; fails the step when there is none to act on.
ScenarioAction PopupAction(std::function<bool(PopupController&, size_t)> act) {
  // The outer lambda parses the step's arguments once when the scenario is read. The returned
  // runner acts when the step runs, capturing the popup index by value rather than holding on to
  // args.
  return [act](StepArgs& args) -> ScenarioStepRunner {
    const size_t popup = args.Popup();
    return [act, popup](ScenarioContext& context) {
      // A false result means the indexed popup is not on screen; it becomes a ScenarioError that
      // fails the step.
      if (!act(context.agent.popups(), popup)) throw ScenarioError("no such popup on screen");
    };
  };
}

// The lambda runs once during static initialization and registers every action; the bool only
// gives it a place to run.
const bool kRegistered = [] {
  RegisterScenarioAction("profile", [](StepArgs& args) -> ScenarioStepRunner {
    const uint32_t state = args.Unsigned32("state");
    const uint32_t profile = args.Unsigned32("profile", 1);
    return
        [state, profile](ScenarioContext& context) { context.agent.product_state().SetProfileState(state, profile); };
  });
  RegisterScenarioAction("full_screen", [](StepArgs& args) -> ScenarioStepRunner {
    const bool on = args.Boolean("value");
    return [on](ScenarioContext& context) { context.agent.product_state().SetFullScreen(on); };
  });
  RegisterScenarioAction("settings", [](StepArgs& args) -> ScenarioStepRunner {
    const bool full_screen = args.Boolean("full_screen");
    return [full_screen](ScenarioContext& context) { context.agent.product_state().SetFullScreenSetting(full_screen); };
  });
  // click_button needs a second argument, the button, so it builds its runner directly instead of
  // through PopupAction.
  RegisterScenarioAction("click_button", [](StepArgs& args) -> ScenarioStepRunner {
    const size_t popup = args.Popup();
    const uint32_t button = args.Unsigned32("button");
    return [popup, button](ScenarioContext& context) {
      if (!context.agent.popups().ClickButton(popup, button)) throw ScenarioError("no such popup on screen");
    };
  });
  RegisterScenarioAction("click_link",
                         PopupAction([](PopupController& c, size_t p) { return c.ClickLink(p).has_value(); }));
  // A shown popup marked as a dialog closes through CloseDialog, whose bool is the answer. Any
  // other popup, or none on screen, goes through ClickClose, whose empty result fails the step.
  RegisterScenarioAction("close", PopupAction([](PopupController& c, size_t p) {
                           const auto popup = c.Shown(p);
                           if (popup && popup->dialog) return c.CloseDialog(p);
                           return c.ClickClose(p).has_value();
                         }));
  RegisterScenarioAction("expire", PopupAction([](PopupController& c, size_t p) { return c.Expire(p).has_value(); }));
  RegisterScenarioAction("mouse_enter",
                         PopupAction([](PopupController& c, size_t p) { return c.MouseEnter(p).has_value(); }));
  RegisterScenarioAction("mouse_leave",
                         PopupAction([](PopupController& c, size_t p) { return c.MouseLeave(p).has_value(); }));
  RegisterScenarioAction("advance", [](StepArgs& args) -> ScenarioStepRunner {
    const int64_t ms = args.Integer("ms");
    // A negative value is rejected while the scenario is read, before any step runs.
    if (ms < 0) throw ScenarioError("argument \"ms\" must not be negative");
    return [ms](ScenarioContext& context) { context.agent.AdvanceBy(ms); };
  });
  RegisterScenarioAction("note", [](StepArgs& args) -> ScenarioStepRunner {
    // Converted to UTF-16 once at read time; each run appends the same captured text.
    const std::u16string text = FromUtf8(args.String("text"));
    return [text](ScenarioContext& context) { context.agent.timeline().Append(TimelineKind::kNote, text); };
  });
  return true;
}();

}  // namespace
}  // namespace agent
