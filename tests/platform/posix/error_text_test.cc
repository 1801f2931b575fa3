// The system's messages on Linux: the Windows table's words for the numbers the product reports.

#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorTextTest, KnownNumbersHaveTheWindowsWordsAndOthersNone) {
  struct Case {
    uint32_t code;
    const char* text;  // null: no message
  };
  const Case cases[] = {
      {0, "The operation completed successfully."},
      {2, "The system cannot find the file specified."},
      {234, "More data is available."},
      {193, "%1 is not a valid Win32 application."},  // inserts are left as written
      {1627, "Function failed during execution."},
      {4242, nullptr},
      {0x80004002u, nullptr},  // an HRESULT is no system error number
  };
  for (const Case& c : cases) {
    const std::optional<std::string> text = platform::SystemErrorText(c.code);
    if (c.text == nullptr) {
      EXPECT_FALSE(text) << c.code;
    } else {
      EXPECT_EQ(text.value_or("(none)"), c.text) << c.code;
    }
  }
}

}  // namespace
