// Reading and playing scenarios, and the table of actions they are written in.

#include "agent/scenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "agent/agent.h"
#include "agent/work_item_probe.h"
#include "popup_fakes.h"

namespace agent {
namespace {

using ::testing::HasSubstr;

// One rejected input: the scenario text, and a substring its ScenarioError message must contain,
// so the message can carry context such as the step's number and action around the checked part.
struct MalformedCase {
  const char* json;
  const char* message;
};

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScenarioTest, IsRejectedWithAMessageNamingTheFault) {
  try {
    // Reaching FAIL means ParseScenario returned normally; an exception other than ScenarioError
    // escapes the catch and fails the test too.
    ParseScenario(GetParam().json);
    FAIL() << "accepted: " << GetParam().json;
  } catch (const ScenarioError& error) {
    EXPECT_THAT(error.what(), HasSubstr(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScenarioTest,
    ::testing::Values(
        MalformedCase{"{\n  \"steps\": [\n    {\"at\": 0,, \"do\": \"note\"}]}", "not valid JSON at line 3, column 14"},
        MalformedCase{"[]", "must be a JSON object"},
        MalformedCase{R"({"description": 1, "steps": []})", "\"description\" must be a string"},
        MalformedCase{R"({"steps": [], "step": []})", "unknown key \"step\""},
        MalformedCase{R"({"steps": {}})", "\"steps\" must be an array"},
        MalformedCase{R"({"steps": [3]})", "step 1: a step must be a JSON object"},
        MalformedCase{R"({"steps": [{"at": 0}]})", "step 1: \"do\" must name an action"},
        MalformedCase{R"({"steps": [{"do": "note", "text": "x"}]})", "step 1 (\"note\"): \"at\" must be an integer"},
        MalformedCase{R"({"steps": [{"at": -5, "do": "note", "text": "x"}]})", "\"at\" must be an integer from 0"},
        MalformedCase{R"({"steps": [{"at": 9223372036854775807, "do": "note", "text": "x"}]})",
                      "\"at\" must be an integer from 0 to 10^12"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "fyr_statistic"}]})",
                      "unknown action \"fyr_statistic\" (did you mean \"fyr_statistics\"?)"},
        MalformedCase{R"({"steps": [{"at": 5, "do": "advance", "ms": 1}, {"at": 4, "do": "advance", "ms": 1}]})",
                      "step 2 (\"advance\"): \"at\" 4 goes back before the previous step's 5"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "advance", "ms": 18446744073709551615}]})",
                      "argument \"ms\" is out of range"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "click_button", "popup": "last"}]})",
                      "step 1 (\"click_button\"): missing argument \"button\" (uint32)"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "click_link", "popup": 0}]})",
                      "argument \"popup\" must be \"last\" or a popup's number"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "click_link", "popup": "#x"}]})",
                      "argument \"popup\" must be \"last\" or a popup's number"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "full_screen", "value": "yes"}]})",
                      "argument \"value\" must be true or false"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "profile", "state": 2, "stat": 3}]})",
                      "step 1 (\"profile\"): unknown argument \"stat\""},
        MalformedCase{R"({"steps": [{"at": 0, "do": "profile", "state": -2}]})", "argument \"state\" is out of range"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "profile", "state": 4294967296}]})",
                      "argument \"state\" is out of range"},
        MalformedCase{R"({"steps": [{"at": 0, "do": "fyr_statistics", "event_id": 1, "count": 1}]})",
                      "missing argument \"name\""},
        MalformedCase{R"({"setup": [{"at": 0, "do": "refuse_popups"}], "steps": []})",
                      "setup step 1 (\"refuse_popups\"): setup steps run before the start and have no \"at\""},
        MalformedCase{R"({"steps": [{"at": 0, "do": "registry_set", "hive": "HKCU", "key": "k", "name": "n"}]})",
                      "exactly one of \"string\" and \"dword\""},
        MalformedCase{R"({"steps": [{"at": 0, "do": "expect", "kind": "shwn", "text": "x"}]})",
                      "argument \"kind\" names no kind of timeline entry"}));

// A popup on screen with a recording handler, made by the test as a notifier would.
popup::Handle* ShowOffer(Agent& agent, CallLog& log) {
  // Each call registers a fresh popup type, so two calls give two independent popups whose
  // handlers write into the same log.
  const popup::PopupType type = agent.popups().RegisterPopupType();
  popup::Handle* handle = agent.popups().MakeUnique(type);
  handle->Page(type).SetEventHandler(new RecordingHandler(log)).SetTitle(u"Offer");
  // The caller keeps the returned handle and must Release it when done, as the test below does.
  agent.popups().Show(handle, popup::kShowDefault);
  return handle;
}

TEST(ScenarioTest, PlaysStepsAtTheirTimesAndNamesPopupsByTheirNumber) {
  CallLog log;
  Agent agent(Mode::kManual);
  popup::Handle* first = ShowOffer(agent, log);
  popup::Handle* second = ShowOffer(agent, log);

  // Times are absolute milliseconds on the agent's clock, "#1" and 1 name the same popup, and
  // click_link without "popup" uses its default "last". Steps with the same "at" run in written
  // order.
  const Scenario scenario = ParseScenario(R"({"description": "d", "steps": [
      {"at": 1000, "do": "note", "text": "before"},
      {"at": 2000, "do": "mouse_enter", "popup": "#1"},
      {"at": 2500, "do": "click_button", "popup": 1, "button": 2},
      {"at": 3000, "do": "advance", "ms": 500},
      {"at": 4000, "do": "full_screen", "value": true},
      {"at": 4000, "do": "click_link"}]})");
  ScenarioContext context{agent};
  PlayScenario(agent, scenario, context);
  // The "advance" at 3000 moves the clock to 3500, yet the next step still runs at 4000, so the
  // clock ends at the last step's "at".
  EXPECT_EQ(agent.Now(), 4000);
  // The two OnShow calls come from ShowOffer, and each click ends its popup, hence an
  // OnEndNotification after each click.
  EXPECT_EQ(log.calls(), (std::vector<std::string>{"OnShow", "OnShow", "OnMouseEnter", "OnButtonClicked(2)",
                                                   "OnEndNotification", "OnLinkClicked", "OnEndNotification"}));
  EXPECT_EQ(agent.popups().Find(PopupNumber{1})->closed_reason, u"button 2 clicked");
  EXPECT_EQ(agent.popups().Find(PopupNumber{2})->closed_reason, u"link clicked") << "\"last\" is the one shown last";
  const auto notes = agent.timeline().Entries(TimelineKind::kNote);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].time_ms, 1000);
  // The single state delivery comes from the full_screen step.
  EXPECT_EQ(agent.timeline().Count(TimelineKind::kStateDelivered), 1u);

  // Reusing the context carries the clock on, so a step at 5000 follows the earlier 4000. Popup 1
  // was closed by its button click, so naming it throws.
  EXPECT_THROW(
      PlayScenario(agent, ParseScenario(R"({"steps": [{"at": 5000, "do": "click_link", "popup": 1}]})"), context),
      ScenarioError)
      << "popup #1 is no longer on screen";
  agent.popups().Release(first);
  agent.popups().Release(second);
}

TEST(ScenarioTest, SetupStepsRunBeforeTheStartAndFailuresLastUntilEnded) {
  Agent agent(Mode::kManual);
  // Setup steps carry no "at", and one with it is rejected by the parser. They run through
  // PlaySetup, not PlayScenario.
  const Scenario scenario = ParseScenario(R"({
      "setup": [{"do": "refuse_plugin", "name": "DialogQueue", "code": 632}, {"do": "refuse_timers"}],
      "steps": [{"at": 10, "do": "accept_plugin", "name": "DialogQueue"}]})");
  ScenarioContext context{agent};
  PlaySetup(scenario, context);
  void* plugin = nullptr;
  // The refuse_plugin code comes back unchanged from GetPlugin and stays until the accept_plugin
  // step runs.
  EXPECT_EQ(agent.components().GetPlugin(u"DialogQueue", popup::PopupController::iid, &plugin), 632u);
  WorkItemProbe probe;
  EqWorkItem* item = probe.NewItem();
  EqHandle handle = 0;
  // refuse_timers without "code" uses its default, which DescribeActions lists as 14.
  EXPECT_EQ(agent.event_queue().CreateTimer(u"t", &handle, 1, kEqNoPeriod, &item, 0, 0, nullptr), 14u)
      << "timers are refused with 14 by default";
  // The refused timer never took the item, so the test releases it itself.
  ReleaseWorkItem(item);
  PlayScenario(agent, scenario, context);
  // After accept_plugin at 10, the get succeeds with 0, and it is given back so the plug-in's
  // counts stay balanced.
  EXPECT_EQ(agent.components().GetPlugin(u"DialogQueue", popup::PopupController::iid, &plugin), 0u);
  agent.components().ReleasePlugin(u"DialogQueue");
}

TEST(ScenarioTest, AnExpectStepLooksForwardFromWhatThePreviousOneMatched) {
  Agent agent(Mode::kManual);
  ScenarioContext context{agent};
  // The expect step matches "two", the second note, and the context remembers where that match
  // was.
  PlayScenario(agent, ParseScenario(R"({"steps": [
      {"at": 0, "do": "note", "text": "one"}, {"at": 0, "do": "note", "text": "two"},
      {"at": 0, "do": "expect", "kind": "note", "text": "two"}]})"),
               context);
  try {
    // With the same context the search starts after "two", so the earlier "one" is not found
    // although the timeline still holds it.
    PlayScenario(agent, ParseScenario(R"({"steps": [{"at": 0, "do": "expect", "kind": "note", "text": "one"}]})"),
                 context);
    FAIL() << "\"one\" came before what the previous expect step matched";
  } catch (const ScenarioError& error) {
    EXPECT_THAT(error.what(), HasSubstr("step 1 (\"expect\"): expected a \"note\" entry with \"one\""));
  }
}

TEST(ActionTableTest, NamesAreUniqueAndTheNearestNameIsSuggested) {
  ActionTable table;
  table.Add({.name = "click_link", .family = "user", .help = "", .args = {}, .make = {}});
  table.Add({.name = "click_button", .family = "user", .help = "", .args = {}, .make = {}});
  // A repeated name throws std::logic_error, so no two actions in a table share a name.
  EXPECT_THROW(table.Add({.name = "click_link", .family = "user", .help = "", .args = {}, .make = {}}),
               std::logic_error);
  // Each misspelling is one edit away from the name suggested and further from the other one.
  EXPECT_EQ(table.Nearest("clik_link"), "click_link");
  EXPECT_EQ(table.Nearest("click_buton"), "click_button");
}

// The scenario format's documentation: every action, with every argument, stands in its table.
TEST(ActionTableTest, EveryActionAndArgumentIsDocumented) {
  // The documentation is read from the source tree, and a missing file stops the test at the next
  // line.
  std::ifstream file(std::string(BRENWICK_SOURCE_DIR) + "/docs/scenarios.md");
  ASSERT_TRUE(file) << "docs/scenarios.md";
  std::ostringstream content;
  content << file.rdbuf();
  std::map<std::string, std::string> rows;  // action -> its table row
  std::istringstream lines(content.str());
  for (std::string line; std::getline(lines, line);) {
    // Only table rows starting with "| `" count. The key is the text up to the next backtick, so
    // "| `note` | ..." is keyed "note"; a later row with the same key replaces an earlier one.
    if (line.rfind("| `", 0) != 0) continue;
    const size_t end = line.find('`', 3);
    rows[line.substr(3, end - 3)] = line;
  }
  for (const ScenarioAction& action : ScenarioActions().actions()) {
    const auto row = rows.find(action.name);
    if (row == rows.end()) {
      ADD_FAILURE() << "action \"" << action.name << "\" is not in the tables of docs/scenarios.md";
      continue;
    }
    // Every argument must appear in backticks somewhere in its action's row; which column it is in
    // is not checked.
    for (const ArgSpec& arg : action.args) {
      EXPECT_THAT(row->second, HasSubstr("`" + arg.name + "`")) << "argument of \"" << action.name << "\"";
    }
  }
}

TEST(ActionTableTest, TheListingNamesEveryActionWithItsArgumentsAndTypes) {
  // Each line is two spaces, the action's name, then name:type for each argument, with =default
  // where there is one; "popup" has its own type, defaulting to "last".
  const std::string listing = DescribeActions(ScenarioActions());
  EXPECT_THAT(listing, HasSubstr("  fyr_statistics event_id:uint64 count:int32 name:string\n"));
  EXPECT_THAT(listing, HasSubstr("  click_button popup:popup=\"last\" button:uint32\n"));
  EXPECT_THAT(listing, HasSubstr("  refuse_timers code:uint32=14\n"));
  // Because "  " plus a name also matches a longer name that starts with it, this only checks that
  // every name appears somewhere.
  for (const ScenarioAction& action : ScenarioActions().actions()) {
    EXPECT_THAT(listing, HasSubstr("  " + action.name)) << action.name;
  }
}

}  // namespace
}  // namespace agent
