// The online-banking alert's decoder against the layout the agent's protection writes.

#include "notifiers/network/qel_alert.h"

#include <gtest/gtest.h>

#include <vector>

#include "agent/online_banking.h"

namespace {

// Every field the truncation test checks is given a nonempty or nonzero value, including a
// negative process id and an all-ones session. An empty or zero result after decoding therefore
// means that field was not read.
agent::BankingAlert FullAlert() {
  agent::BankingAlert alert;
  alert.ask_user = 0;
  alert.url = u"https://bank.example/login";
  alert.user = u"alex";
  alert.process_id = -7;
  alert.session = 0xFFFFFFFF;
  alert.application = u"C:\\Browser\\browser.exe";
  alert.referrer = u"https://news.example/";
  alert.creation_time = 0x0123456789ABCDEFll;
  alert.desktop = u"Default";
  return alert;
}

TEST(QelAlertTest, ReadsEveryFieldInOrder) {
  const std::optional<CQELAlert> alert = qel::DecodeAlert(agent::SerializeBankingAlert(FullAlert()));
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->ask_user, 0);
  EXPECT_EQ(alert->url, u"https://bank.example/login");
  EXPECT_EQ(alert->user, u"alex");
  EXPECT_EQ(alert->process_id, -7);
  EXPECT_EQ(alert->session_id, 0xFFFFFFFFu);
  EXPECT_EQ(alert->application, u"C:\\Browser\\browser.exe");
  EXPECT_EQ(alert->referrer, u"https://news.example/");
  EXPECT_EQ(alert->creation_time, 0x0123456789ABCDEFll);
  EXPECT_EQ(alert->desktop, u"Default");
}

// Byte counts: ask_user 4, url count 4 plus 26 units (52 bytes), user count 4 plus 4 units (8
// bytes), so user ends at 72. The decoder returns an alert for every cut, even zero bytes.
TEST(QelAlertTest, DataThatRunsOutLeavesTheFieldItCutAndTheRestEmpty) {
  const std::vector<uint8_t> whole = agent::SerializeBankingAlert(FullAlert());
  // ask_user (4), url count (4) and 26 units, user count (4) and 4 units, pid (4), session (4)...
  const size_t user_ends = 4 + 4 + 2 * 26 + 4 + 2 * 4;
  const struct {
    size_t size;
    bool url, user, pid, desktop;
  } kCases[] = {
      {0, false, false, false, false},
      {3, false, false, false, false},
      {4 + 4 + 10, false, false, false, false},  // inside the url: the url stays empty
      {user_ends, true, true, false, false},
      {user_ends + 2, true, true, false, false},  // half a process id
      {user_ends + 4, true, true, true, false},
      {whole.size() - 1, true, true, true, false},
      {whole.size(), true, true, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::optional<CQELAlert> alert =
        qel::DecodeAlert(std::span<const uint8_t>(whole.data(), c.size));
    ASSERT_TRUE(alert);
    EXPECT_EQ(!alert->url.empty(), c.url);
    EXPECT_EQ(!alert->user.empty(), c.user);
    EXPECT_EQ(alert->process_id != 0, c.pid);
    EXPECT_EQ(!alert->desktop.empty(), c.desktop);
  }
}

TEST(QelAlertTest, AStringEndsAtItsFirstZeroUnitAndTheNextFieldFollowsItsCount) {
  agent::BankingAlert sent = FullAlert();
  // This url holds 28 units with a zero at unit 21. The decoder keeps the 21 units before the zero
  // but skips all 28 by the count, so user and desktop still decode.
  sent.url = std::u16string(u"https://bank.example/\0hidden", 28);
  const std::optional<CQELAlert> alert = qel::DecodeAlert(agent::SerializeBankingAlert(sent));
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->url, u"https://bank.example/");
  EXPECT_EQ(alert->user, u"alex");
  EXPECT_EQ(alert->desktop, u"Default");
}

TEST(QelAlertTest, ACountWithItsTopBitSetRefusesTheWholeAlert) {
  const std::vector<uint8_t> whole = agent::SerializeBankingAlert(FullAlert());
  // The count of each string, by its offset: url, user, application, referrer, desktop.
  const size_t url = 4, user = url + 4 + 2 * 26, application = user + 4 + 8 + 8,
               referrer = application + 4 + 2 * 22, desktop = referrer + 4 + 2 * 21 + 8;
  for (const size_t offset : {url, user, application, referrer, desktop}) {
    std::vector<uint8_t> bad = whole;
    // Byte offset+3 is the top byte of that 32-bit count. Setting its high bit makes the decoder
    // refuse the whole alert.
    bad[offset + 3] |= 0x80;
    EXPECT_FALSE(qel::DecodeAlert(bad)) << "count at " << offset;
    // 0x7F leaves a huge count with the top bit clear. The decoder then just cuts that string at
    // the end of the data.
    bad[offset + 3] = 0x7F;  // a count past the data is only cut
    EXPECT_TRUE(qel::DecodeAlert(bad)) << "count at " << offset;
  }
}

}  // namespace
