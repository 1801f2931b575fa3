#include "common/win_error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/error_text.h"

namespace {

// The system words its messages (and Wine words them differently from Windows): the category passes
// them on as they are, and names the number when the system has no message.
TEST(WinErrorCategory, MessagesAreTheSystemTextsOrUnknownWithTheNumber) {
  for (const uint32_t code : {0u, 2u, 193u, 234u, 1627u}) {
    const std::optional<std::string> system_text = platform::SystemErrorText(code);
    ASSERT_TRUE(system_text) << "the system has a message for " << code;
    EXPECT_EQ(winapi::win_category().message(static_cast<int>(code)), *system_text);
    EXPECT_EQ(winapi::make_win_error_code(code).message(), *system_text);
  }
  ASSERT_FALSE(platform::SystemErrorText(4242)) << "no system has a message for 4242";
  EXPECT_EQ(winapi::win_category().message(4242), "unknown error 4242");
  EXPECT_EQ(winapi::make_win_error_code(4242).message(), "unknown error 4242");
}

TEST(WinErrorCategory, CodesCarryTheOneWindowsCategory) {
  const std::error_code code = winapi::make_win_error_code(5);
  EXPECT_STREQ(code.category().name(), "win_error");
  EXPECT_EQ(&code.category(), &winapi::win_category());
  EXPECT_EQ(code.value(), 5);
  EXPECT_TRUE(code);
  EXPECT_FALSE(winapi::make_win_error_code(0));
  // Same number, other category: a different error.
  EXPECT_NE(code, std::error_code(5, std::system_category()));
}

// Numbers the standard library maps compare equal to the portable conditions; others only to
// themselves in this category.
TEST(WinErrorCategory, KnownNumbersMatchThePortableConditions) {
  EXPECT_EQ(winapi::make_win_error_code(2), std::errc::no_such_file_or_directory);
  EXPECT_EQ(winapi::make_win_error_code(3), std::errc::no_such_file_or_directory);
  EXPECT_EQ(winapi::make_win_error_code(5), std::errc::permission_denied);
  EXPECT_EQ(winapi::make_win_error_code(183), std::errc::file_exists);
  EXPECT_EQ(winapi::make_win_error_code(1460), std::errc::timed_out);
  EXPECT_NE(winapi::make_win_error_code(5), std::errc::no_such_file_or_directory);
  const std::error_condition unmapped = winapi::make_win_error_code(1627).default_error_condition();
  EXPECT_EQ(&unmapped.category(), &winapi::win_category());
  EXPECT_EQ(unmapped.value(), 1627);
}

TEST(WinErrorCategory, ThrownErrorsKeepTheCodeAndTheText) {
  try {
    winapi::throw_win_error(87, "MultiByteToWideChar for size failed");
    FAIL() << "nothing thrown";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), winapi::make_win_error_code(87));
    EXPECT_EQ(std::string(error.what()), "MultiByteToWideChar for size failed: " + *platform::SystemErrorText(87));
  }
}

}  // namespace
