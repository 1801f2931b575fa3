/*
 * Tests the logging tracer and free-standing log lines as seen through a log capture. A tracer
 * writes an entry line when made and an exit line when destroyed. The exit line carries the
 * elapsed milliseconds from the agent's manual clock, so tests advance that clock to fix the
 * number.
 */
#include "common/logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "agent/agent.h"
#include "support/log_capture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Field;

class LoggingTest : public ::testing::Test {
 protected:
  agent::Agent agent_{agent::Mode::kManual};  // its manual clock times the traces
  test::LogCapture log_;
};

TEST_F(LoggingTest, TracerWritesEntryAndExitWithTheElapsedMilliseconds) {
  {
    const logging::tracer trace(u"CBrenwick::Init");
    // Advancing the manual clock by 1234 ms between entry and exit makes the exit line end in
    // [1234].
    agent_.AdvanceBy(1234);
  }
  const auto lines = log_.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, "DEBUG");
  EXPECT_EQ(lines[0].function, "CBrenwick::Init");
  EXPECT_EQ(lines[0].text, "-> CBrenwick::Init()");
  EXPECT_EQ(lines[1].text, "<- CBrenwick::Init() [1234]");
  EXPECT_EQ(lines[0].depth + 1, lines[1].depth + 1) << "the exit closes the level the entry opened";
}

TEST_F(LoggingTest, TracerExitIsWrittenWhenAnExceptionLeavesTheOperation) {
  try {
    const logging::tracer trace(u"X::Throws");
    // Unwinding destroys the tracer, so the exit line is written; the clock never moved, hence
    // [0].
    throw 1;
  } catch (int) {
  }
  EXPECT_THAT(log_.Lines(), ElementsAre(Field(&test::LogLine::text, "-> X::Throws()"),
                                        Field(&test::LogLine::text, "<- X::Throws() [0]")));
}

TEST_F(LoggingTest, DecoratedNamesAreCutAt260Characters) {
  const std::u16string long_name(400, u'n');
  { const logging::tracer trace(long_name.c_str()); }
  const auto lines = log_.Lines();
  ASSERT_FALSE(lines.empty());
  // 258 letters plus "()" make 260 characters; the "-> " prefix is outside the limit.
  EXPECT_EQ(lines[0].text, "-> " + std::string(258, 'n') + "()");
  EXPECT_EQ(lines[0].function, std::string(400, 'n')) << "the bare name is kept whole";
}

TEST_F(LoggingTest, LinesOutsideAnyTraceAreWrittenToo) {
  logging::Printf(logging::kLevelError, u"CBrenwick::Init", u"Failed to get elevated operations client, err: %d.", 5);
  logging::logger_stream(logging::kLevelInfo, u"CBrenwick::OnStateChanged") << u"Profile acitve: " << true;
  // The lowest int64_t is built as -9223372036854775807 - 1 because the literal
  // 9223372036854775808 does not fit int64_t; it must still print in full.
  logging::logger_stream(logging::kLevelWarning, u"X") << int64_t{-9223372036854775807 - 1} << u" " << uint32_t{7};
  const auto lines = log_.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, "ERROR");
  EXPECT_EQ(lines[0].text, "Failed to get elevated operations client, err: 5.");
  EXPECT_EQ(lines[1].level, "INFO");
  // A bool streams as 1.
  EXPECT_EQ(lines[1].text, "Profile acitve: 1");
  EXPECT_EQ(lines[2].text, "-9223372036854775808 7");
}

}  // namespace
