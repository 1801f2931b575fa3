// The sessions and the input desktop: what the system answers without a host, what the agent's
// session host chooses in its place, and a host built before a member existed.

#include "platform/session.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "agent/clock.h"
#include "agent/host_sessions.h"
#include "agent/timeline.h"
#include "platform/session_host.h"

namespace {

// Each test gets its own clock and timeline; timeline_ is declared after clock_ because it is
// built from it, and members are initialized in declaration order.
class SessionTest : public ::testing::Test {
 protected:
  agent::Clock clock_{agent::ClockOptions{}};
  agent::Timeline timeline_{clock_};
};

// No HostSessions is alive here, so the answer comes from the system; error starts at 12345 so the
// check for 0 shows that the call really wrote it.
TEST_F(SessionTest, WithoutAHostTheSystemAnswersTheProcessSession) {
  uint32_t error = 12345;
  const std::optional<uint32_t> session = platform::CurrentProcessSessionId(&error);
  ASSERT_TRUE(session.has_value()) << "error " << error;
  EXPECT_EQ(error, 0u);
  EXPECT_NE(*session, platform::kUnknownSession);
  EXPECT_EQ(platform::CurrentProcessSessionId(nullptr), session) << "the error is optional";
}

// Only changes made through the setters reach the timeline: the defaults read at construction add
// no entry, so six setter calls give the six texts checked at the end, in call order.
TEST_F(SessionTest, TheAgentsChoicesStandForTheSystemsWhileItLives) {
  {
    agent::HostSessions sessions(timeline_);
    uint32_t error = 99;
    EXPECT_EQ(platform::CurrentProcessSessionId(&error), agent::HostSessions::kDefaultSession);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(platform::ActiveSessionId(), agent::HostSessions::kDefaultSession);
    EXPECT_EQ(platform::InputDesktopName(), u"Default");

    sessions.SetCurrent(7);
    sessions.SetActive(std::nullopt);
    sessions.SetInputDesktop(u"Winlogon");
    EXPECT_EQ(platform::CurrentProcessSessionId(&error), 7u);
    EXPECT_EQ(platform::ActiveSessionId(), std::nullopt);
    EXPECT_EQ(platform::InputDesktopName(), u"Winlogon");

    // After this the current session cannot be read: CurrentProcessSessionId gives nullopt and
    // hands the stored code, 5, back through the error pointer.
    sessions.MakeCurrentUnreadable(5);
    EXPECT_EQ(platform::CurrentProcessSessionId(&error), std::nullopt);
    EXPECT_EQ(error, 5u);
    sessions.SetCurrent(0);  // readable again, and session 0 is a session like any other
    EXPECT_EQ(platform::CurrentProcessSessionId(&error), 0u);
    EXPECT_EQ(error, 0u);

    // An empty name is still an answer: InputDesktopName returns the empty string rather than
    // falling back to the system, while the timeline words it as no desktop receiving input.
    sessions.SetInputDesktop(u"");
    EXPECT_EQ(platform::InputDesktopName(), u"");
  }
  // Gone: the system answers again.
  EXPECT_TRUE(platform::CurrentProcessSessionId().has_value());

  // The timeline is a fixture member, so its entries outlive the HostSessions that wrote them.
  std::vector<std::u16string> texts;
  for (const auto& entry : timeline_.Entries(agent::TimelineKind::kSession)) texts.push_back(entry.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{
                       u"the agent runs in session 7", u"no session is at the console",
                       u"input goes to the desktop \"Winlogon\"", u"the agent's session cannot be read (error 5)",
                       u"the agent runs in session 0", u"no desktop receives input"}));
}

// Only the first kDesktopNameCapacity characters of the 300 come back, so the check means
// something only while that capacity is below 300.
TEST_F(SessionTest, AnInputDesktopNameIsCutToTheLengthWindowsReads) {
  agent::HostSessions sessions(timeline_);
  sessions.SetInputDesktop(std::u16string(300, u'd'));
  EXPECT_EQ(platform::InputDesktopName(), std::u16string(platform::session_host::kDesktopNameCapacity, u'd'));
}

// Stubs in the host's callback shapes; they ignore their first argument and write fixed answers,
// and the test checks only whether an answer is present.
uint32_t AnswerSeven(void*, uint32_t* session) {
  *session = 7;
  return 0;
}
uint32_t AnswerActiveThree(void*, uint32_t* session) {
  *session = 3;
  return 1;
}
uint32_t AnswerDesktop(void*, char16_t* name, uint32_t) {
  name[0] = u'x';
  return 1;
}

// A host's members past its size are not read: an older host leaves them to the system.
TEST(SessionHostTest, MembersBeyondTheHostsSizeOrNullAreAbsent) {
  struct Case {
    size_t size;
    bool current, active, desktop;
  };
  // Each size stops at the start of one member, so that member and every later one fall outside:
  // the offset of active_session leaves only current_session readable.
  const Case cases[] = {
      {sizeof(BrenwickSessionHost), true, true, true},
      {offsetof(BrenwickSessionHost, input_desktop), true, true, false},
      {offsetof(BrenwickSessionHost, active_session), true, false, false},
      {offsetof(BrenwickSessionHost, current_session), false, false, false},
  };
  for (const Case& c : cases) {
    // Members in order: the declared size, a pointer left null, then the callbacks for the current
    // session, the active session and the input desktop.
    const BrenwickSessionHost host{static_cast<uint32_t>(c.size), nullptr, &AnswerSeven, &AnswerActiveThree,
                                   &AnswerDesktop};
    SCOPED_TRACE(c.size);
    EXPECT_EQ(platform::session_host::CurrentSession(host, nullptr).has_value(), c.current);
    EXPECT_EQ(platform::session_host::ActiveSession(host).has_value(), c.active);
    EXPECT_EQ(platform::session_host::InputDesktop(host).has_value(), c.desktop);
  }
  // Full size but null callbacks: a member inside the size still counts as absent when it is null.
  const BrenwickSessionHost nulls{sizeof(BrenwickSessionHost), nullptr, nullptr, nullptr, nullptr};
  EXPECT_FALSE(platform::session_host::CurrentSession(nulls, nullptr).has_value());
  EXPECT_FALSE(platform::session_host::InputDesktop(nulls).has_value());
}

}  // namespace
