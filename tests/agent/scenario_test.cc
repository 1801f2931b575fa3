// Reading and playing scenarios.

#include "agent/scenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "agent/agent.h"
#include "popup_fakes.h"

namespace agent {
namespace {

using ::testing::HasSubstr;

struct MalformedCase {
  const char* json;
  const char* message;
};

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScenarioTest, IsRejectedWithAMessageNamingTheFault) {
  try {
    ParseScenario(GetParam().json);
    FAIL() << "accepted: " << GetParam().json;
  } catch (const ScenarioError& error) {
    EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScenarioTest,
    ::testing::Values(
        MalformedCase{"{", "not valid JSON"}, MalformedCase{"[]", "must be a JSON object"},
        MalformedCase{R"({"description": 1, "steps": []})", "\"description\" must be a string"},
        MalformedCase{R"({"steps": {}})", "\"steps\" must be an array"},
        MalformedCase{R"({"steps": [3]})", "step 1: a step must be a JSON object"},
        MalformedCase{R"({"steps": [{"at": 0}]})", "step 1: \"do\" must name an action"},
        MalformedCase{R"({"steps": [{"do": "note", "text": "x"}]})",
                      "step 1 (\"note\"): \"at\" must be a non-negative"},
        MalformedCase{R"({"steps": [{"at": -5, "do": "note", "text": "x"}]})", "\"at\" must be a non-negative"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "dance"}]})", "step 1 (\"dance\"): unknown action \"dance\""},
        MalformedCase{R"({"steps": [{"at": 5, "do": "advance", "ms": 1}, {"at": 4, "do": "advance", "ms": 1}]})",
                      "step 2 (\"advance\"): \"at\" 4 goes back before the previous step's 5"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "click_button", "popup": "last"}]})",
                      "step 1 (\"click_button\"): missing argument \"button\""},
        MalformedCase{R"({"steps": [{"at": 0, "do": "click_link", "popup": "first"}]})",
                      "argument \"popup\" must be \"last\" or an index"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "full_screen", "value": "yes"}]})",
                      "argument \"value\" must be true or false"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "profile", "state": 2, "stat": 3}]})",
                      "step 1 (\"profile\"): unknown argument \"stat\""},
        MalformedCase{R"({"steps": [{"at": 0, "do": "profile", "state": -2}]})",
                      "argument \"state\" must not be negative"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "profile", "state": 4294967296}]})",
                      "argument \"state\" is out of range"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "fyr_statistics", "event_id": 1, "count": 1}]})",
                      "missing argument \"name\""}));

TEST(ScenarioTest, PlaysStepsAtTheirTimesAndActsOnPopups) {
  CallLog log;
  Agent agent(Mode::kManual);
  const popup::PopupType type = agent.popups().RegisterPopupType();
  popup::Handle* handle = agent.popups().MakeUnique(type);
  handle->Page(type).SetEventHandler(new RecordingHandler(log)).SetTitle(u"Offer");
  agent.popups().Show(handle, popup::kShowDefault);

  const Scenario scenario = ParseScenario(R"({"description": "d", "steps": [
      {"at": 1000, "do": "note", "text": "before"},
      {"at": 2000, "do": "mouse_enter"},
      {"at": 2500, "do": "click_button", "popup": 0, "button": 2},
      {"at": 3000, "do": "advance", "ms": 500},
      {"at": 4000, "do": "full_screen", "value": true}]})");
  PlayScenario(agent, scenario);
  EXPECT_EQ(agent.Now(), 4000);
  EXPECT_EQ(log.calls(),
            (std::vector<std::string>{"OnShow", "OnMouseEnter", "OnButtonClicked(2)", "OnEndNotification"}));
  const auto notes = agent.timeline().Entries(TimelineKind::kNote);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].time_ms, 1000);
  EXPECT_EQ(agent.timeline().Count(TimelineKind::kStateDelivered), 1u);

  EXPECT_THROW(PlayScenario(agent, ParseScenario(R"({"steps": [{"at": 5000, "do": "click_link"}]})")), ScenarioError)
      << "the popup is no longer on screen";
  agent.popups().Release(handle);
}

TEST(ScenarioTest, NewActionsRegisterByName) {
  static int runs = 0;
  RegisterScenarioAction("test_count", [](StepArgs& args) -> ScenarioStepRunner {
    const int64_t by = args.Integer("by");
    return [by](ScenarioContext&) { runs += static_cast<int>(by); };
  });
  EXPECT_THROW(RegisterScenarioAction("test_count", {}), std::logic_error);
  Agent agent(Mode::kManual);
  PlayScenario(agent, ParseScenario(R"({"steps": [{"at": 0, "do": "test_count", "by": 3}]})"));
  EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace agent
