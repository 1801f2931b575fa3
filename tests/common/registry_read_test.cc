/*
 * Checks that RegistryReadString and RegistryReadDword give back stored values and report each
 * failure through their error_code argument. Each test writes into a key under the users hive with
 * the platform registry helpers, then reads the value back through the common readers. The string
 * test writes raw value bytes, to see how a terminator, a missing terminator and an odd byte count
 * are handled. The failure test runs both readers over a missing name, a missing key and each
 * value read as the other type, expecting Windows-category codes with an empty or zero answer.
 */
#include "common/registry_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/win_error.h"
#include "platform/registry_fixture.h"

namespace {

namespace reg = platform::registry;

// Every test writes and reads under this key; the fixture gives each test a registry of its own,
// so values never carry over between tests.
constexpr std::u16string_view kKey = u".DEFAULT\\Software\\SetID";

// Each test reads a registry of its own, chosen through the host's hook.
class RegistryReadTest : public test::RegistryTest {
 protected:
  // Stores the bytes exactly as given, with no terminator added, so the string reader sees
  // precisely these bytes; a failing ASSERT here ends only this helper, not the calling test.
  static void WriteRaw(std::u16string_view name, uint32_t type, std::vector<uint8_t> data) {
    ASSERT_EQ(reg::WriteValue(reg::Hive::kUsers, kKey, name, type, data), 0u);
  }
};

TEST_F(RegistryReadTest, StringsLoseTheirTerminatorButNoCharacter) {
  struct Case {
    std::vector<uint8_t> data;
    std::u16string expected;
  };
  // The bytes are UTF-16 code units, low byte first, so {'e', 0} is u'e'; in the last case five
  // bytes make two whole units, and the fifth byte alone is ignored.
  const Case cases[] = {
      {{'e', 0, 'n', 0, 0, 0}, u"en"},  // as written by the system
      {{0, 0}, u""},                    // only the terminator
      {{'e', 0, 'n', 0}, u"en"},        // no terminator: the last character stays
      {{'e', 0, 'n', 0, 'x'}, u"en"},   // an odd byte count reads no further than the data
  };
  for (const Case& c : cases) {
    // The pointer difference gives the case's index in the array, so a failure names the row it
    // came from.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    WriteRaw(u"wslibsite_lang", reg::kRegSz, c.data);
    // The error starts nonzero, so the EXPECT_FALSE below proves a successful read clears it
    // rather than just leaving it alone.
    std::error_code error = winapi::make_win_error_code(5);
    EXPECT_EQ(common::RegistryReadString(reg::Hive::kUsers, kKey, u"wslibsite_lang", error), c.expected);
    EXPECT_FALSE(error);
  }
}

TEST_F(RegistryReadTest, DwordsReadBackAndClearTheError) {
  ASSERT_EQ(reg::WriteDword(reg::Hive::kUsers, kKey, u"rtl", 1), 0u);
  std::error_code error = winapi::make_win_error_code(5);
  // The value was written as "rtl" but is read as "RTL" through the 64-bit view, and the read
  // still succeeds.
  EXPECT_EQ(common::RegistryReadDword(reg::Hive::kUsers, kKey, u"RTL", error, reg::View::k64Bit), 1u);
  EXPECT_FALSE(error);
}

TEST_F(RegistryReadTest, FailuresSetTheWindowsCodeAndAnswerNothing) {
  ASSERT_EQ(reg::WriteDword(reg::Hive::kUsers, kKey, u"rtl", 1), 0u);
  ASSERT_EQ(reg::WriteString(reg::Hive::kUsers, kKey, u"wslibsite_lang", u"de-de"), 0u);
  struct Case {
    std::u16string_view key, name;
    uint32_t string_error, dword_error;
  };
  // A DWORD read as a string and a string read as a DWORD both fail with 13, while the matching
  // reader gives 0.
  const Case cases[] = {
      {kKey, u"missing", 2, 2},
      {u"Software\\Missing", u"rtl", 2, 2},
      {kKey, u"rtl", 13, 0},
      {kKey, u"wslibsite_lang", 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // One error object is shared by both reads, so the second check sees only what the DWORD read
    // set; in the third case the string read leaves 13 there, and the DWORD read must reset it to
    // 0.
    std::error_code error;
    const std::u16string text = common::RegistryReadString(reg::Hive::kUsers, c.key, c.name, error);
    EXPECT_EQ(error.value(), static_cast<int>(c.string_error));
    // Only failures are required to be in the Windows category; a success is checked by its zero
    // value alone.
    EXPECT_TRUE(c.string_error == 0 || &error.category() == &winapi::win_category());
    if (c.string_error != 0) {
      EXPECT_EQ(text, u"");
    }
    const uint32_t number = common::RegistryReadDword(reg::Hive::kUsers, c.key, c.name, error);
    EXPECT_EQ(error.value(), static_cast<int>(c.dword_error));
    EXPECT_TRUE(c.dword_error == 0 || &error.category() == &winapi::win_category());
    if (c.dword_error != 0) {
      EXPECT_EQ(number, 0u);
    }
  }
}

}  // namespace
