// Scenario actions of the user at a popup on screen: clicks, the close box, hovering, expiry.

#include "agent/agent.h"
#include "agent/scenario_actions.h"

namespace agent {
namespace {

// The one popup argument shared by every user action. Its default of "last" targets the most
// recently shown popup.
ArgSpec PopupArg() {
  return {"popup", ArgType::kPopup, "the popup: \"last\" (the one shown last) or its number, 3 or \"#3\"", "last"};
}

// An action on a popup on screen; the step fails when there is none to act on.
ScenarioAction PopupAction(std::string name, std::string help, std::function<bool(PopupController&, PopupNumber)> act) {
  // Wraps an operation into a one-argument user action. The popup number is resolved from the
  // arguments at make time, but the popup itself is looked up only at run time. When `act` answers
  // false the step throws, so acting on a popup that is gone fails loudly.
  return {.name = std::move(name),
          .family = "user",
          .help = std::move(help),
          .args = {PopupArg()},
          .make = [act](const StepArgs& args) -> ScenarioStepRunner {
            const PopupNumber popup = args.Popup();
            return [act, popup](ScenarioContext& context) {
              if (!act(context.agent.popups(), popup)) throw ScenarioError("no such popup on screen");
            };
          }};
}

}  // namespace

void AddUserActions(ActionTable& table) {
  // Not built with `PopupAction`, because it needs a second argument, the button number.
  table.Add({.name = "click_button",
             .family = "user",
             .help = "clicks a button of the popup; the popup leaves the screen",
             .args = {PopupArg(), {"button", ArgType::kUInt32, "the button's number"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const PopupNumber popup = args.Popup();
               const uint32_t button = args.UInt32("button");
               return [popup, button](ScenarioContext& context) {
                 if (!context.agent.popups().ClickButton(popup, button)) throw ScenarioError("no such popup on screen");
               };
             }});
  table.Add(PopupAction("click_link", "clicks the popup's link; the popup leaves the screen",
                        [](PopupController& c, PopupNumber p) { return c.ClickLink(p).has_value(); }));
  table.Add(PopupAction("close", "clicks the close box of a toast; closes a dialog and waits for it to end",
                        [](PopupController& c, PopupNumber p) {
                          // Looks the popup up first to choose the path. Dialogs use
                          // `CloseDialog`, which answers a bool directly. A missing popup falls
                          // through to `ClickClose`, whose empty answer makes the step fail.
                          const auto popup = c.Find(p);
                          if (popup && popup->dialog) return c.CloseDialog(p);
                          return c.ClickClose(p).has_value();
                        }));
  // Expires the popup regardless of any mouse-over; a dialog is also told it expired.
  table.Add(PopupAction("expire", "lets the popup expire now, even with the mouse over it (a dialog gets OnExpired)",
                        [](PopupController& c, PopupNumber p) { return c.Expire(p).has_value(); }));
  // The mouse pair pauses and restarts the time-out, so `mouse_leave` only matters after
  // `mouse_enter`.
  table.Add(PopupAction("mouse_enter", "moves the mouse over the popup: it does not expire while the mouse stays",
                        [](PopupController& c, PopupNumber p) { return c.MouseEnter(p).has_value(); }));
  table.Add(PopupAction("mouse_leave", "moves the mouse away from the popup: its time-out starts again",
                        [](PopupController& c, PopupNumber p) { return c.MouseLeave(p).has_value(); }));
}

}  // namespace agent
