#include "common/win_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WinErrorCategory, MessagesAreTheSystemTextsOrUnknownWithTheNumber) {
  struct Case {
    uint32_t code;
    std::string message;
  };
  const Case cases[] = {
      {0, "The operation completed successfully."},
      {2, "The system cannot find the file specified."},
      {234, "More data is available."},
      {193, "%1 is not a valid Win32 application."},  // inserts are left as written
      {1627, "Function failed during execution."},
      {4242, "unknown error 4242"},
      {0x80004002u, "unknown error 2147500034"},  // an HRESULT is no system error; written unsigned
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winapi::win_category().message(static_cast<int>(c.code)), c.message);
    EXPECT_EQ(winapi::make_win_error_code(c.code).message(), c.message);
  }
}

TEST(WinErrorCategory, CodesCarryTheOneWindowsCategory) {
  const std::error_code code = winapi::make_win_error_code(5);
  EXPECT_STREQ(code.category().name(), "windows");
  EXPECT_EQ(&code.category(), &winapi::win_category());
  EXPECT_EQ(code.value(), 5);
  EXPECT_TRUE(code);
  EXPECT_FALSE(winapi::make_win_error_code(0));
  // Same number, other category: a different error.
  EXPECT_NE(code, std::error_code(5, std::system_category()));
}

TEST(WinErrorCategory, ThrownErrorsKeepTheCodeAndTheText) {
  try {
    winapi::throw_win_error(87, "MultiByteToWideChar for size failed");
    FAIL() << "nothing thrown";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), winapi::make_win_error_code(87));
    EXPECT_EQ(std::string(error.what()), "MultiByteToWideChar for size failed: The parameter is incorrect.");
  }
}

}  // namespace
