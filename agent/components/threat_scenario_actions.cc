// Scenario actions that raise the threat components' events:
//   {"do": "fyr_statistics", "event_id": 1001, "count": 1, "name": "invoice.pdf.exe"}
//   {"do": "exploit", "event_id": 1002, "name": "reader.exe"}
//   {"do": "fyr_detection", "kind": 0}          0 disinfection started, 1 ended
//   {"do": "vshield_disinfect", "code": 1}      0 or 1 started (1: a real-time scan file), 2 ended, 3 aborted

#include <cstdint>

#include "agent/agent.h"
#include "agent/scenario_actions.h"
#include "agent/text.h"

namespace agent {
namespace {

const bool kRegistered = [] {
  RegisterScenarioAction("fyr_statistics", [](StepArgs& args) -> ScenarioStepRunner {
    const uint64_t event_id = args.Unsigned("event_id");
    const int64_t count = args.Integer("count");
    if (count < INT32_MIN || count > INT32_MAX) throw ScenarioError("argument \"count\" is out of range");
    const std::u16string name = FromUtf8(args.String("name"));
    return [=](ScenarioContext& context) {
      context.agent.suite().fyr_statistics().RaiseStatistics(event_id, static_cast<int32_t>(count), name);
    };
  });
  RegisterScenarioAction("exploit", [](StepArgs& args) -> ScenarioStepRunner {
    const uint64_t event_id = args.Unsigned("event_id");
    const std::u16string name = FromUtf8(args.String("name"));
    return [=](ScenarioContext& context) { context.agent.suite().fyr_statistics().RaiseExploit(event_id, name); };
  });
  RegisterScenarioAction("fyr_detection", [](StepArgs& args) -> ScenarioStepRunner {
    const uint32_t kind = args.Unsigned32("kind");
    return [=](ScenarioContext& context) { context.agent.suite().fyr_adapter().RaiseDetection(kind); };
  });
  RegisterScenarioAction("vshield_disinfect", [](StepArgs& args) -> ScenarioStepRunner {
    const uint32_t code = args.Unsigned32("code");
    return [=](ScenarioContext& context) { context.agent.suite().vshield_peer().RaiseDisinfect(code); };
  });
  return true;
}();

}  // namespace
}  // namespace agent
