// Scenario actions of the scenario itself: moving time, notes, and expectations on the timeline.

#include <algorithm>

#include "agent/agent.h"
#include "agent/scenario_actions.h"
#include "agent/text.h"

namespace agent {
namespace {

// A timeline kind by the name the timeline prints.
std::optional<TimelineKind> KindNamed(const std::u16string& name) {
  // Walks every value from 0 up to kFault, comparing each kind's printed name. This only finds
  // kinds that lie in that contiguous range. A name matched by none gives std::nullopt.
  for (int k = 0; k <= static_cast<int>(TimelineKind::kFault); ++k) {
    const auto kind = static_cast<TimelineKind>(k);
    if (TimelineKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

}  // namespace

void AddScenarioFlowActions(ActionTable& table) {
  // These actions steer the scenario itself rather than acting for a faked component.
  const std::string family = "scenario";
  table.Add({.name = "advance",
             .family = family,
             .help = "moves agent time forward, running the timers that come due on the way in due order",
             .args = {{"ms", ArgType::kDuration, "how far"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // The duration is read at build time. AdvanceBy then runs the timers that fall due
               // along the way.
               const int64_t ms = args.Duration("ms");
               return [ms](ScenarioContext& context) { context.agent.AdvanceBy(ms); };
             }});
  table.Add({.name = "note",
             .family = family,
             .help = "writes a note into the timeline",
             .args = {{"text", ArgType::kString, "the note"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const std::u16string text = args.Text("text");
               return [text](ScenarioContext& context) { context.agent.timeline().Append(TimelineKind::kNote, text); };
             }});
  table.Add({.name = "expect",
             .family = family,
             .help = "stops the scenario (exit code 2) unless the timeline holds, after the entry the previous "
                     "expect step matched, an entry of this kind whose text contains this text",
             .args = {{"kind", ArgType::kString, "the entry's kind as the timeline prints it: shown, closed, log, ..."},
                      {"text", ArgType::kString, "a part of the entry's text"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const std::u16string kind_name = args.Text("kind");
               // The kind is resolved at build time, so an unknown kind name stops the scenario
               // before it runs. kind_name is kept only for the failure message.
               const std::optional<TimelineKind> kind = KindNamed(kind_name);
               if (!kind) throw ScenarioError("argument \"kind\" names no kind of timeline entry");
               const std::u16string text = args.Text("text");
               return [kind, kind_name, text](ScenarioContext& context) {
                 // Only entries after context.expect_after are searched. Successive expect steps
                 // must therefore match in timeline order, and an entry matched once cannot
                 // satisfy a later expect.
                 const auto entries = context.agent.timeline().EntriesAfter(context.expect_after);
                 // The first entry with an equal kind whose text contains `text` wins. An empty
                 // `text` matches any entry of that kind.
                 const auto found = std::find_if(entries.begin(), entries.end(), [&](const TimelineEntry& entry) {
                   return entry.kind == *kind && entry.text.find(text) != std::u16string::npos;
                 });
                 if (found == entries.end()) {
                   throw ScenarioError("expected a \"" + ToUtf8(kind_name) + "\" entry with \"" + ToUtf8(text) + "\"");
                 }
                 // Moves the marker to the matched entry's sequence so the next expect starts
                 // after it. A failing expect throws before this line and leaves the marker
                 // unchanged.
                 context.expect_after = found->sequence;
               };
             }});
}

}  // namespace agent
