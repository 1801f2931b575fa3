// Scenario actions of the threat components: behavioural detections, exploits and disinfections.

#include "agent/agent.h"
#include "agent/components/fyr_adapter_fake.h"
#include "agent/components/fyr_statistics_fake.h"
#include "agent/components/vshield_peer_fake.h"
#include "agent/scenario_actions.h"

namespace agent {

// Registers four threat actions. Each one reads integer or text arguments at make time and
// forwards them, unchanged and unchecked, to a component fake when the step runs. The statistics
// fake serves both detections and exploits; the adapter and peer fakes take only a numeric code.
void AddThreatActions(ActionTable& table) {
  const std::string family = "threat components";
  table.Add({.name = "fyr_statistics",
             .family = family,
             .help = "the behavioural detection component found infected items (\"FyrStatisticsClient\")",
             .args = {{"event_id", ArgType::kUInt64, "the detection's event id"},
                      {"count", ArgType::kInt32, "how many items were found"},
                      {"name", ArgType::kString, "the item's display name"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               const uint64_t event_id = args.UInt64("event_id");
               // A signed 32-bit value passed on as given. Zero or a negative count is not
               // rejected here.
               const int32_t count = args.Int32("count");
               const std::u16string name = args.Text("name");
               return [=](ScenarioContext& context) {
                 // The three values go to the statistics fake together in one call, on each run of
                 // the step.
                 context.agent.fake<FyrStatisticsFake>().RaiseStatistics(event_id, count, name);
               };
             }});
  table.Add({.name = "exploit",
             .family = family,
             .help = "the behavioural detection component blocked an exploit (\"FyrStatisticsClient\")",
             .args = {{"event_id", ArgType::kUInt64, "the event's id"},
                      {"name", ArgType::kString, "the exploited application's display name"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Uses the same statistics fake as `fyr_statistics`, but its exploit entry point,
               // with no count.
               const uint64_t event_id = args.UInt64("event_id");
               const std::u16string name = args.Text("name");
               return [=](ScenarioContext& context) {
                 context.agent.fake<FyrStatisticsFake>().RaiseExploit(event_id, name);
               };
             }});
  table.Add({.name = "fyr_detection",
             .family = family,
             .help = "the behavioural detection adapter reports a disinfection (\"FyrAdapterClient\")",
             .args = {{"kind", ArgType::kUInt32, "0 disinfection started, 1 ended; others are ignored"}},
             .make = [](const StepArgs& args) -> ScenarioStepRunner {
               // Not range-checked. Values other than 0 and 1 still reach the fake, which lets a
               // scenario send codes the help calls ignored.
               const uint32_t kind = args.UInt32("kind");
               // Captures only the code, a copy taken at make time.
               return [kind](ScenarioContext& context) { context.agent.fake<FyrAdapterFake>().RaiseDetection(kind); };
             }});
  table.Add(
      {.name = "vshield_disinfect",
       .family = family,
       .help = "the real-time scanner's peer reports a disinfection (\"vshieldcommpeer\")",
       .args = {{"code", ArgType::kUInt32, "0 or 1 started (1: a file of the real-time scan), 2 ended, 3 aborted"}},
       .make = [](const StepArgs& args) -> ScenarioStepRunner {
         // Passed through without a range check, so codes above 3 can also be sent to the peer
         // fake.
         const uint32_t code = args.UInt32("code");
         return [code](ScenarioContext& context) { context.agent.fake<VShieldPeerFake>().RaiseDisinfect(code); };
       }});
}

}  // namespace agent
