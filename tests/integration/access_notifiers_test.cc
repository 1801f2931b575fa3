// Camera and microphone accesses become popups built on the notifiers' serial executors; their buttons
// open the console on the application or the event, and "Allow" hands the component a rule.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/components/privacy_protection_fake.h"
#include "common/wformat.h"
#include "platform/user.h"
#include "support/log_capture.h"
#include "support/product_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The functions the notifiers log under; tests match log lines against these names.
constexpr const char* kCameraAccessFunction = "PrivacyProtect::Camera::CCameraNotifier::OnCameraAccess";
constexpr const char* kMicrophoneAccessFunction = "PrivacyProtect::Microphone::CMicrophoneNotifier::OnMicrophoneAccess";
// FNV-1 over the UTF-16LE bytes of the path, worked out by hand from the algorithm.
constexpr const char* kNotepadId = "3818246165";  // "C:\\Apps\\notepad.exe"

class AccessNotifiersTest : public test::ProductTest {
 protected:
  agent::PrivacyProtectionFake& privacy() { return fake<agent::PrivacyProtectionFake>(); }

  void Camera(agent::CameraAccess access, bool flag = true) {
    // Raises the access, then drains, so the notifier's posted items have run and any popup exists
    // before the checks.
    privacy().RaiseCameraAccess(access, flag);
    agent_.RunUntilIdle();
  }
  void Microphone(agent::MicrophoneAccess access, bool flag = true) {
    privacy().RaiseMicrophoneAccess(access, flag);
    agent_.RunUntilIdle();
  }

  // Clicks `button` of the last popup; answers the console's arguments, none when nothing started.
  std::vector<std::string> ClickAndReadLaunch(uint32_t button) {
    // Counts the launches so far, so that WaitForLaunches(before + 1) afterwards looks for one
    // more.
    const size_t before = agent_.host_environment().WaitForLaunches(0).size();
    EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, button), 0);
    agent_.RunUntilIdle();
    const auto launches = agent_.host_environment().WaitForLaunches(before + 1);
    // Answers an empty list when no new launch arrived.
    return launches.size() > before ? launches.back().argv : std::vector<std::string>{};
  }

  // Fills the application name into the text with the given id.
  std::u16string Formatted(uint32_t id, const std::u16string& name) { return common::FormatWideArgs(Text(id), name); }

  // A blocked camera access by Notepad, with the given event id and flags; the allowed variants
  // set `allowed` afterwards.
  static agent::CameraAccess Blocked(uint64_t event_id, uint32_t flags = 0) {
    return {.process_path = u"C:\\Apps\\notepad.exe", .display_name = u"Notepad", .flags = flags, .event_id = event_id};
  }
};

TEST_F(AccessNotifiersTest, AnAllowedAccessNotToBeNotifiedLeavesOnlyTheTraceLines) {
  test::LogCapture log;
  // Allowed and not to be notified: no popup, only two trace lines. The device name in the line
  // comes from the component.
  Camera({.process_id = 7, .process_path = u"C:\\Apps\\meet.exe", .allowed = true, .notify = false, .event_id = 5});
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  EXPECT_TRUE(log.Has(kCameraAccessFunction,
                      "Access ALLOWED for process C:\\Apps\\meet.exe pid 7 accessing camera device Integrated Camera "
                      "[event id: 5]"));
  EXPECT_TRUE(log.Has(kCameraAccessFunction, "Access not notified to the user."));
}

TEST_F(AccessNotifiersTest, ABlockedAccessIsShownWhateverItsNotifyValue) {
  for (const bool notify : {false, true}) {
    agent::CameraAccess access = Blocked(notify ? 2 : 1);
    access.notify = notify;
    Camera(access);
  }
  ASSERT_EQ(agent_.popups().ShownCount(), 2u);
  for (size_t index : {0u, 1u}) {
    // Both popups look the same: title 503, text 500 with the name, a warning icon, button 2
    // (caption 504) and button 3 (caption 505, the default), and no timeout.
    const agent::PopupPageView page = Shown(index).pages.at(0);
    EXPECT_EQ(page.title, Text(503));
    EXPECT_EQ(page.text, Formatted(500, u"Notepad"));
    EXPECT_EQ(page.icon, u"qvui_icon_warn");
    ASSERT_EQ(page.buttons.size(), 2u);
    EXPECT_EQ(page.buttons[0].number, 2u);
    EXPECT_EQ(page.buttons[0].caption, Text(504));
    EXPECT_FALSE(page.buttons[0].is_default);
    EXPECT_EQ(page.buttons[1].number, 3u);
    EXPECT_EQ(page.buttons[1].caption, Text(505));
    EXPECT_TRUE(page.buttons[1].is_default);
    EXPECT_FALSE(page.timeout_s.has_value());
  }
}

TEST_F(AccessNotifiersTest, TheFlagArgumentFalseProducesNothingNotEvenTheTrace) {
  test::LogCapture log;
  // With the flag argument false, neither notifier logs anything under its function name.
  Camera(Blocked(1), false);
  Microphone({.process_path = u"C:\\Apps\\rec.exe", .notify = true, .event_id = 2}, false);
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  for (const auto& line : log.Lines()) {
    EXPECT_NE(line.function, kCameraAccessFunction) << line.text;
    EXPECT_NE(line.function, kMicrophoneAccessFunction) << line.text;
  }
}

TEST_F(AccessNotifiersTest, TheApplicationIsNamedByDisplayNameElseFileNameElseNull) {
  Camera({.process_path = u"C:\\Apps\\notepad.exe", .display_name = u"Notepad", .event_id = 1});
  Camera({.process_path = u"C:\\Apps\\notepad.exe", .display_name = u"", .event_id = 2});
  Camera({.event_id = 3});
  Microphone({.process_path = u"", .display_name = std::nullopt, .notify = true, .event_id = 4});
  // The name is the display name when it is not empty, else the file name of the path, else
  // "[null]". Microphone texts use 450 instead of 500.
  EXPECT_EQ(Shown(0).pages.at(0).text, Formatted(500, u"Notepad"));
  EXPECT_EQ(Shown(1).pages.at(0).text, Formatted(500, u"notepad.exe"));
  EXPECT_EQ(Shown(2).pages.at(0).text, Formatted(500, u"[null]"));
  EXPECT_EQ(Shown(3).pages.at(0).text, Formatted(450, u"[null]"));
}

TEST_F(AccessNotifiersTest, AllowAddsARuleForTheUserAndOpensTheApplicationsCameraPage) {
  Camera(Blocked(9));
  // Button 2 opens the console on the application's camera page (task1000), with "tparam" followed
  // by the id derived from the path.
  EXPECT_THAT(ClickAndReadLaunch(2),
              ElementsAre("source:popup", "sett26", "task1000", std::string("tparam") + kNotepadId));

  uint32_t sid_error = 0;
  // The rule must carry the current user's SID.
  const std::string sid = platform::CurrentUserSid(&sid_error);
  ASSERT_EQ(sid_error, 0u);
  const auto rules = privacy().rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].application_path, u"C:\\Apps\\notepad.exe");
  EXPECT_EQ(rules[0].display_name, u"Notepad");
  EXPECT_EQ(agent::ToUtf8(rules[0].user_sid), sid);
  EXPECT_EQ(rules[0].first_value, 1u);
  EXPECT_EQ(rules[0].second_value, 1u);
  const auto reports = agent_.popup_results().Reports();
  ASSERT_EQ(reports.size(), 1u);
  // Camera popups report notifier code 9, and the blocked popup reports popup code 51.
  EXPECT_EQ(reports[0].notifier_code, 9u);
  EXPECT_EQ(reports[0].popup_code, 51u);
  EXPECT_EQ(reports[0].result, u"interacted");
}

struct ButtonCase {
  const char* name;
  bool microphone;
  bool allowed;
  uint32_t flags;
  uint32_t button;
  std::vector<std::string> console;  // empty: nothing starts
  const char16_t* result;
  uint32_t notifier_code;
  uint32_t popup_code;
};

class AccessButtonTest : public AccessNotifiersTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AccessButtonTest, OpensTheConsoleWhereTheButtonSaysAndReports) {
  const ButtonCase& c = GetParam();
  if (c.microphone) {
    Microphone({.process_path = u"C:\\Apps\\notepad.exe", .notify = true, .flags = c.flags, .event_id = 77});
  } else {
    agent::CameraAccess access = Blocked(77, c.flags);
    access.allowed = c.allowed;
    access.notify = true;
    Camera(access);
  }
  const size_t before = agent_.host_environment().WaitForLaunches(0).size();
  // For cases where nothing should start, clicks and then checks that the launch count is
  // unchanged.
  if (c.console.empty()) {
    EXPECT_EQ(agent_.popups().ClickButton(agent::kLastShown, c.button), 0);
    agent_.RunUntilIdle();
    EXPECT_EQ(agent_.host_environment().WaitForLaunches(0).size(), before);
  } else {
    EXPECT_EQ(ClickAndReadLaunch(c.button), c.console);
  }
  // None of these buttons adds a rule; only Allow on a blocked camera popup does that.
  EXPECT_THAT(privacy().rules(), IsEmpty());
  const auto reports = agent_.popup_results().Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].result, c.result);
  EXPECT_EQ(reports[0].notifier_code, c.notifier_code);
  EXPECT_EQ(reports[0].popup_code, c.popup_code);
}

const std::vector<std::string> kApplicationCameraPage = {"source:popup", "sett26", "task1000",
                                                         std::string("tparam") + kNotepadId};
const std::vector<std::string> kApplicationMicrophonePage = {"source:popup", "sett26", "task1001",
                                                             std::string("tparam") + kNotepadId};
const std::vector<std::string> kEventPage = {"source:popup", "selectevent:77"};

// Camera reports notifier code 9 and microphone 28; allowed camera popups and microphone popups
// use popup code 50, blocked camera popups 51. Flag 16 makes button 1 open the event, whereas
// without it button 1 opens the application page (task1000 for camera, task1001 for microphone).
// Button 3 on a blocked popup keeps blocking and reports "interacted"; the other buttons listed
// report "closed" and start nothing.
INSTANTIATE_TEST_SUITE_P(
    EachPopup, AccessButtonTest,
    ::testing::Values(
        ButtonCase{"CameraAllowedOpensTheApplication", false, true, 0, 1, kApplicationCameraPage, u"interacted", 9, 50},
        ButtonCase{"CameraAllowedAboutTheEventOpensIt", false, true, 16, 1, kEventPage, u"interacted", 9, 50},
        ButtonCase{"CameraAllowedOtherButtonCloses", false, true, 0, 2, {}, u"closed", 9, 50},
        ButtonCase{"CameraBlockedAboutTheEventOpensIt", false, false, 16, 1, kEventPage, u"interacted", 9, 51},
        ButtonCase{"CameraBlockedKeepBlocking", false, false, 0, 3, {}, u"interacted", 9, 51},
        ButtonCase{"CameraBlockedOtherButtonCloses", false, false, 0, 4, {}, u"closed", 9, 51},
        ButtonCase{"MicrophoneOpensTheApplication", true, false, 8, 1, kApplicationMicrophonePage, u"interacted", 28,
                   50},
        ButtonCase{"MicrophoneAboutTheEventOpensIt", true, false, 24, 1, kEventPage, u"interacted", 28, 50},
        ButtonCase{"MicrophoneOtherButtonCloses", true, false, 0, 0, {}, u"closed", 28, 50}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
  const char* name;
  bool microphone;
  bool allowed;
  uint32_t flags;
  uint32_t title;
  uint32_t text;
  bool formatted;  // the text names the application
  const char16_t* icon;
  std::vector<uint32_t> buttons;
  // Allowed camera popups time out after 5; blocked and microphone popups have no timeout.
  std::optional<uint32_t> timeout;
};

class AccessTextTest : public AccessNotifiersTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(AccessTextTest, TheFlagsChooseTheText) {
  const TextCase& c = GetParam();
  if (c.microphone) {
    Microphone({.process_path = u"C:\\Apps\\notepad.exe", .notify = true, .flags = c.flags, .event_id = 1});
  } else {
    agent::CameraAccess access = Blocked(1, c.flags);
    access.allowed = c.allowed;
    access.notify = true;
    Camera(access);
  }
  const agent::PopupPageView page = Shown().pages.at(0);
  // The microphone accesses give no display name, so they are named by file name.
  const std::u16string name = c.microphone ? u"notepad.exe" : u"Notepad";
  EXPECT_EQ(page.title, Text(c.title));
  EXPECT_EQ(page.text, c.formatted ? Formatted(c.text, name) : Text(c.text));
  EXPECT_EQ(page.icon, c.icon);
  std::vector<uint32_t> buttons;
  for (const auto& button : page.buttons) buttons.push_back(button.number);
  EXPECT_EQ(buttons, c.buttons);
  EXPECT_EQ(page.timeout_s, c.timeout);
  EXPECT_TRUE(page.has_handler);
}

// Allowed camera flags 0, 8 and 24 choose texts 507, 508 and 509. Blocked camera flags 8 and 16
// choose 501 and 502, and microphone flags 0, 8 and 16 choose 450, 451 and 452. Event variants
// leave the name out and offer only button 1.
INSTANTIATE_TEST_SUITE_P(
    EachVariant, AccessTextTest,
    ::testing::Values(
        TextCase{"CameraAllowed", false, true, 0, 510, 507, true, u"qvui_icon_informative", {1}, 5},
        TextCase{"CameraAllowedAlternate", false, true, 8, 510, 508, true, u"qvui_icon_informative", {1}, 5},
        TextCase{"CameraAllowedEvent", false, true, 24, 510, 509, false, u"qvui_icon_informative", {1}, 5},
        TextCase{"CameraBlockedAlternate", false, false, 8, 503, 501, true, u"qvui_icon_warn", {2, 3}, std::nullopt},
        TextCase{"CameraBlockedEvent", false, false, 16, 503, 502, false, u"qvui_icon_warn", {1}, std::nullopt},
        TextCase{"Microphone", true, false, 0, 453, 450, true, u"qvui_icon_warn", {1}, std::nullopt},
        TextCase{"MicrophoneAlternate", true, false, 8, 453, 451, true, u"qvui_icon_warn", {1}, std::nullopt},
        TextCase{"MicrophoneEvent", true, false, 16, 453, 452, false, u"qvui_icon_warn", {1}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessNotifiersTest, AMicrophoneAccessNotToBeNotifiedLeavesOnlyTraceLines) {
  test::LogCapture log;
  // Not to be notified: no popup, only the trace lines, naming the component's device.
  Microphone({.process_id = 3, .process_path = u"C:\\Apps\\rec.exe", .notify = false, .event_id = 8});
  EXPECT_EQ(agent_.popups().ShownCount(), 0u);
  EXPECT_TRUE(log.Has(kMicrophoneAccessFunction,
                      "Access for process C:\\Apps\\rec.exe pid 3 accessing microphone device Microphone Array "
                      "[event id: 8]"));
  EXPECT_TRUE(log.Has(kMicrophoneAccessFunction, "Access not notified to the user."));
}

TEST_F(AccessNotifiersTest, PopupsOfSeveralEventsAppearInEventOrder) {
  // All raised before the executors run: each notifier's items wait in posting order.
  for (const char16_t* name : {u"one", u"two", u"three"}) {
    privacy().RaiseCameraAccess({.display_name = name, .event_id = 1});
    privacy().RaiseMicrophoneAccess({.display_name = name, .notify = true, .event_id = 2});
  }
  agent_.RunUntilIdle();
  std::vector<std::u16string> camera;
  std::vector<std::u16string> microphone;
  for (size_t index = 0; index < 6; ++index) {
    const agent::PopupPageView page = Shown(index).pages.at(0);
    (page.title == Text(503) ? camera : microphone).push_back(page.text);
  }
  EXPECT_THAT(camera, ElementsAre(Formatted(500, u"one"), Formatted(500, u"two"), Formatted(500, u"three")));
  EXPECT_THAT(microphone, ElementsAre(Formatted(450, u"one"), Formatted(450, u"two"), Formatted(450, u"three")));
}

TEST_F(AccessNotifiersTest, TheAllowedPopupIsDiscardedWhileBusyAndTheBlockedOneShownAnyway) {
  // Full screen is set and drained first, so the hub is busy when the accesses arrive.
  agent_.product_state().SetFullScreen(true);
  agent_.RunUntilIdle();
  Camera({.display_name = u"Meet", .allowed = true, .notify = true, .event_id = 1});
  Camera(Blocked(2));
  Microphone({.display_name = u"Rec", .notify = true, .event_id = 3});
  // The allowed camera popup is discarded while busy, while the blocked camera popup and the
  // microphone popup are shown anyway.
  ASSERT_EQ(agent_.popups().ShownCount(), 2u);
  EXPECT_EQ(Shown(0).pages.at(0).title, Text(503));
  EXPECT_EQ(Shown(1).pages.at(0).title, Text(453));
}

}  // namespace
