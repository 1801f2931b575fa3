// The one build-and-show sequence: pages filled from their table, the routes through the hub's gate
// or past it, the notifier's reference, and what happens when the controller refuses.

#include "common/popup_building.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "agent/text.h"
#include "common/popup_handler_base.h"
#include "common/text_utils.h"
#include "common/wformat.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "support/log_capture.h"
#include "support/started_hub.h"
#include "support/string_module.h"
#include "support/temp_folder.h"

namespace {

using popup::Text;
using ::testing::ElementsAre;

class PopupBuildingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three popup types are registered before each test and unregistered in TearDown, so page
    // tables index them as 0, 1 and 2.
    for (auto& type : types_) type = hub_.popups().RegisterPopupType();
  }
  void TearDown() override {
    for (auto type : types_) hub_.popups().UnregisterPopupType(type);
  }

  // Shows `popup` with `values`, each page carrying a base handler with the page's popup code.
  popup::Shown Show(const popup::Popup& popup, std::initializer_list<std::u16string_view> values = {}) {
    // The brace list gives the hub, the type table, no group and the name the build logs under.
    // The factory runs only for pages with a handler code, is counted in handlers_made_, and wraps
    // the page's code with notifier code 9.
    popup::Shown shown = popup::BuildAndShow({hub_.internal(), types_, nullptr, u"PopupBuildingTest::Show"}, popup,
                                             values, [this](const popup::Page& page) -> popup::EventHandler* {
                                               ++handlers_made_;
                                               return new PopupHandlerBase(&hub_.internal(), 9, *page.handler);
                                             });
    // Showing goes through queued work; running until idle lets the agent's view record the calls
    // before the test reads them.
    agent_.RunUntilIdle();
    return shown;
  }
  const agent::PopupPageView& Page(size_t index) {
    // The view is copied into view_ so the returned page reference, and display_time_s read later,
    // stay valid after the lookup.
    view_ = *agent_.popups().Find(agent::kLastShown);
    return view_.pages.at(index);
  }

  agent::Agent agent_{agent::Mode::kManual};
  test::StartedHub hub_{agent_};
  popup::PopupType types_[3] = {};
  int handlers_made_ = 0;
  agent::PopupView view_;
};

// Every page field is set so one test can check every call. Texts name a string by id or a value
// by index, and type pairs index types_.
constexpr popup::Popup kFullPage{.type = 0,
                                 .pages = {{.type = 0,
                                            .handler = 77u,
                                            .title = Text::String(155),
                                            .text = Text::StringWithValue(156),
                                            .caption = Text::Value(1),
                                            .icon = popup::kIconWarn,
                                            .pairs = {{0, 1}, {2, 1}},
                                            .buttons = {{1, Text::String(163), false}, {2, Text::Value(0), true}},
                                            .link = Text::String(163),
                                            .timeout = 7}},
                                 .route = popup::Route::kForce,
                                 .display_time = 12};

TEST_F(PopupBuildingTest, FillsEachPageFromItsTableInTheOneOrderOfCalls) {
  // Value 0 is "a{0}b" and value 1 is "caption line". Text 156 gets "{0}" replaced by value 0, and
  // the caption takes value 1. Button 2 shows value 0 with its true flag written as 1, while
  // button 1 shows string 163 with 0.
  const popup::Shown shown = Show(kFullPage, {u"a{0}b", u"caption line"});
  EXPECT_EQ(shown.outcome, popup::Outcome::kShown);
  const agent::PopupPageView& page = Page(0);
  const std::u16string title = hub_.internal().LoadString(155);
  const std::u16string text = common::ReplaceAll(hub_.internal().LoadString(156), u"{0}", u"a{0}b");
  const std::u16string link = hub_.internal().LoadString(163);
  const auto quoted = [](const std::u16string& s) { return u"\"" + s + u"\""; };
  const auto type = [this](size_t i) { return agent::Decimal(types_[i]); };
  // The calls must come in this one order: handler, title, text, caption, icon name, the type
  // pairs as types_[0] with types_[1] and types_[2] with types_[1], buttons, link caption,
  // timeout.
  EXPECT_THAT(page.calls,
              ElementsAre(u"SetEventHandler(handler)", u"SetTitle(" + quoted(title) + u")",
                          u"SetText(" + quoted(text) + u")", u"SetCaption(\"caption line\")",
                          u"SetIcon(\"qvui_icon_warn\")", u"SetTypePair(" + type(0) + u", " + type(1) + u")",
                          u"SetTypePair(" + type(2) + u", " + type(1) + u")", u"AddButton(1, " + quoted(link) + u", 0)",
                          u"AddButton(2, \"a{0}b\", 1)", u"SetLinkCaption(" + quoted(link) + u")", u"SetTimeout(7)"));
  EXPECT_EQ(view_.display_time_s, 12u);
  EXPECT_EQ(handlers_made_, 1);
}

TEST_F(PopupBuildingTest, TextsTakeTheirValueByIndexAndAMissingValueIsEmpty) {
  // "%s" in a product string would read a value; this string has none, so it is shown as loaded.
  constexpr popup::Popup kTexts{.type = 0,
                                .pages = {{.type = 0, .title = Text::Value(2), .text = Text::FormattedString(156, 0)}},
                                .route = popup::Route::kForce};
  Show(kTexts, {u"first"});
  EXPECT_EQ(Page(0).title, u"") << "value 2 was not given";
  EXPECT_EQ(Page(0).text, common::FormatWideArgs(hub_.internal().LoadString(156), u"first"));
  EXPECT_EQ(handlers_made_, 0) << "a page without a handler code gets none";
}

// One route's case: its test name, the route, the outcome expected while the user is busy, and
// whether the popup reaches the screen.
struct RouteCase {
  const char* name;
  popup::Route route;
  popup::Outcome while_busy;
  bool on_screen;
};

class PopupRouteTest : public PopupBuildingTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(PopupRouteTest, ReachesTheScreenByItsRouteWhileTheUserIsBusy) {
  // Full screen makes the user busy; running until idle lets the hub see that before the popup is
  // built.
  agent_.product_state().SetFullScreen(true);
  agent_.RunUntilIdle();
  const popup::Popup popup{
      .type = 0, .pages = {{.type = 0, .title = Text::String(155)}}, .route = GetParam().route, .show_value = 10};
  const popup::Shown shown = Show(popup);
  EXPECT_EQ(shown.outcome, GetParam().while_busy);
  // Popup 1 exists whatever the route; postponed and discarded ones are recorded but not on
  // screen.
  const auto view = agent_.popups().Find(agent::PopupNumber{1});
  ASSERT_TRUE(view);
  EXPECT_EQ(view->on_screen, GetParam().on_screen);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, PopupRouteTest,
    ::testing::Values(RouteCase{"Postpone", popup::Route::kPostponeWhileBusy, popup::Outcome::kPostponed, false},
                      RouteCase{"Discard", popup::Route::kDiscardWhileBusy, popup::Outcome::kDiscarded, false},
                      RouteCase{"Force", popup::Route::kForce, popup::Outcome::kShown, true},
                      RouteCase{"Direct", popup::Route::kDirect, popup::Outcome::kShown, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupBuildingTest, TheDirectRoutePassesItsShowValueToTheController) {
  const popup::Popup popup{.type = 0, .pages = {{.type = 0}}, .route = popup::Route::kDirect, .show_value = 10};
  Show(popup);
  // The timeline's show entry carries the show value 10 handed to the controller.
  const auto shown = agent_.timeline().Entries(agent::TimelineKind::kPopupShown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].detail.fields["show_value"], 10);
}

TEST_F(PopupBuildingTest, TheNotifiersReferenceGoesUnlessItKeepsThePopup) {
  const popup::Popup popup{.type = 0, .pages = {{.type = 0}}, .route = popup::Route::kForce};
  // The returned Shown is dropped at once, so no reference stays with the notifier.
  Show(popup);
  EXPECT_EQ(agent_.popups().Find(agent::PopupNumber{1})->references, 0u);
  // This Shown is kept, so it holds one reference and its handle reports the popup visible.
  popup::Shown kept = Show(popup);
  EXPECT_EQ(agent_.popups().Find(agent::PopupNumber{2})->references, 1u);
  EXPECT_EQ(kept.handle->State(), popup::kHandleStateVisible);
}

class PopupGroupJoinTest : public PopupBuildingTest, public ::testing::WithParamInterface<popup::GroupJoin> {};

TEST_P(PopupGroupJoinTest, ThePopupJoinsTheNotifiersGroupBeforeOrAfterItIsShown) {
  popup::group_holder group;
  ASSERT_TRUE(group.create(&hub_.popups()));
  // The route is direct, and the group is joined before or after showing as the parameter says.
  // The page has no handler code, so no factory is needed.
  const popup::Popup popup{.type = 0, .pages = {{.type = 0}}, .route = popup::Route::kDirect, .group_join = GetParam()};
  popup::BuildAndShow({hub_.internal(), types_, group.get()}, popup, {}, nullptr);
  agent_.RunUntilIdle();
  // Destroying the group must close the popup in both join orders.
  group.reset();
  agent_.RunUntilIdle();
  EXPECT_EQ(agent_.popups().Find(agent::PopupNumber{1})->closed_reason, u"its handle group was destroyed");
}

INSTANTIATE_TEST_SUITE_P(Orders, PopupGroupJoinTest,
                         ::testing::Values(popup::GroupJoin::kBeforeShow, popup::GroupJoin::kAfterShow),
                         [](const auto& info) {
                           return info.param == popup::GroupJoin::kBeforeShow ? "Before" : "After";
                         });

TEST_F(PopupBuildingTest, ARefusedHandleFillsAndShowsNothing) {
  // With the handle refused, the build stops before the factory runs, so nothing is filled or
  // recorded.
  agent_.popups().RefuseMakeUnique(true);
  const popup::Shown shown = Show(kFullPage);
  EXPECT_EQ(shown.outcome, popup::Outcome::kRefused);
  EXPECT_FALSE(shown.handle);
  EXPECT_EQ(handlers_made_, 0);
  EXPECT_TRUE(agent_.popups().Popups().empty());
}

TEST_F(PopupBuildingTest, AFailureWhileFillingIsLoggedAndThePopupStillShows) {
  test::LogCapture log;
  const popup::Shown shown =
      popup::BuildAndShow({hub_.internal(), types_, nullptr, u"PopupBuildingTest::Show"}, kFullPage, {},
                          [](const popup::Page&) -> popup::EventHandler* { throw std::bad_alloc(); });
  agent_.RunUntilIdle();
  EXPECT_EQ(shown.outcome, popup::Outcome::kShown);
  EXPECT_TRUE(log.Has("PopupBuildingTest::Show", "std::bad_alloc"));
  EXPECT_THAT(Page(0).calls, ::testing::IsEmpty()) << "the page was left as it was";
  EXPECT_EQ(view_.display_time_s, 12u);
}

// A translation that repeats "{0}" and a component that sends a long name must not make a popup text
// of hundreds of millions of characters.
TEST(PopupTextLimitTest, AReplacementIsCutAtTheLimitAndTheCutLogged) {
  agent::Agent agent(agent::Mode::kManual);
  test::TempFolder product;
  std::u16string repeated;
  // 10,000 copies of "{0}" make 30,000 characters; replacing each with the 32,000-character name
  // would give 320 million without the limit.
  for (int i = 0; i < 10'000; ++i) repeated += u"{0}";
  // The hub built into this program loads the string module named after the program.
  uint32_t error = 0;
  // The string module must be named after this program's file stem, since the hub built into the
  // program loads that name.
  const std::string program = std::filesystem::path(agent::ToUtf8(platform::ThisModulePath(&error))).stem().string();
  test::WriteStringModule(product.path() / "lang/xx-long" / (program + ".txtui"), {{156, repeated}});
  // Text 400 of section Desktop names the product folder, and the registry value picks the xx-long
  // language, so the hub finds the module written above.
  agent.SetProductText(400, u"Desktop", agent::FromUtf8((product.path() / "").string()));
  platform::registry::WriteString(platform::registry::Hive::kUsers, u".DEFAULT\\Software\\SetID", u"wslibsite_lang",
                                  u"xx-long");
  test::LogCapture log;
  {
    // The hub starts only after the module, product text and language are in place. It lives in a
    // scope that ends before the log is checked.
    test::StartedHub hub(agent);
    const popup::PopupType types[] = {hub.popups().RegisterPopupType()};
    constexpr popup::Popup kPopup{.pages = {{.type = 0, .text = Text::StringWithValue(156)}},
                                  .route = popup::Route::kForce};
    const std::u16string name(32'000, u'n');
    popup::BuildAndShow({hub.internal(), types, nullptr, u"PopupTextLimitTest"}, kPopup, {name}, nullptr);
    agent.RunUntilIdle();
    // The replaced text is cut to exactly kMaxTextLength, and the log names the cut as 32768
    // characters.
    EXPECT_EQ(agent.popups().Find(agent::kLastShown)->pages.at(0).text.size(), popup::kMaxTextLength);
    hub.popups().UnregisterPopupType(types[0]);
  }
  EXPECT_TRUE(log.Has("PopupTextLimitTest", "The text of string 156 was cut to 32768 characters"));
}

}  // namespace
