// The online-banking records byte by byte, the result texts, and the secure browser's command lines.

#include "notifiers/network/qel_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifiers/network/qel_command_line.h"

namespace {

// Reads a little-endian 32-bit value. The top byte is cast before its shift into bit 31 so the
// shift happens on an unsigned value rather than an int.
uint32_t U32(const std::vector<uint8_t>& record, size_t offset) {
  return record[offset] | record[offset + 1] << 8 | record[offset + 2] << 16 | static_cast<uint32_t>(record[offset + 3]) << 24;
}

// The `units` units of the field at `offset`, zeros included.
std::u16string Field(const std::vector<uint8_t>& record, size_t offset, size_t units) {
  std::u16string field;
  for (size_t i = 0; i < units; ++i) {
    field.push_back(static_cast<char16_t>(record[offset + 2 * i] | record[offset + 2 * i + 1] << 8));
  }
  return field;
}

// `text` followed by zeros up to `units` units.
std::u16string Padded(std::u16string_view text, size_t units) {
  std::u16string padded(units, u'\0');
  padded.replace(0, text.size(), text);
  return padded;
}

TEST(QelRecordsTest, ANotificationRecordHasItsLayoutExactly) {
  const std::vector<uint8_t> record = qel::NotificationRecord(u"https://bank.example/\u00e9", u"alex", u"tressol:-2");
  // Layout: total size 4790 at 0, then 5 at 4, then url 2085 units from 8 to 4178, user 273 units
  // from 4178 to 4724, and result 33 units from 4724 to 4790. The é checks that a non-ASCII unit
  // is stored as one unit.
  ASSERT_EQ(record.size(), 4790u);
  EXPECT_EQ(U32(record, 0), 4790u);
  EXPECT_EQ(U32(record, 4), 5u);
  EXPECT_EQ(Field(record, 8, 2085), Padded(u"https://bank.example/\u00e9", 2085));
  EXPECT_EQ(Field(record, 4178, 273), Padded(u"alex", 273));
  EXPECT_EQ(Field(record, 4724, 33), Padded(u"tressol:-2", 33));
}

TEST(QelRecordsTest, ADecisionRecordHasItsLayoutExactly) {
  const std::vector<uint8_t> record = qel::DecisionRecord(u"https://bank.example/", u"alex", 2);
  ASSERT_EQ(record.size(), 4744u);
  // Seven 32-bit header values fill bytes 0 to 28, with the total size first and the decision
  // fourth. The url then runs from 28 to 4198 and the user from 4198 to 4744. Reading the record
  // back returns the same decision, url and user.
  const uint32_t kHeader[] = {4744, 1, 3, 2, 1, 0, 0};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(U32(record, 4 * i), kHeader[i]) << "field at " << 4 * i;
  EXPECT_EQ(Field(record, 28, 2085), Padded(u"https://bank.example/", 2085));
  EXPECT_EQ(Field(record, 4198, 273), Padded(u"alex", 273));
  const std::optional<qel::Decision> read = qel::ReadDecision(record);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->decision, 2);
  EXPECT_EQ(read->url, u"https://bank.example/");
  EXPECT_EQ(read->user, u"alex");
}

TEST(QelRecordsTest, TextsLongerThanTheirFieldsAreCutBeforeTheLastUnit) {
  const std::u16string url(3000, u'u');
  const std::u16string user(400, u'n');
  const std::u16string result(50, u'r');
  const std::vector<uint8_t> notification = qel::NotificationRecord(url, user, result);
  ASSERT_EQ(notification.size(), 4790u);
  // Too-long text keeps one unit fewer than its field, so the field's last unit stays zero: 2084
  // of 2085, 272 of 273, 32 of 33.
  EXPECT_EQ(Field(notification, 8, 2085), Padded(std::u16string(2084, u'u'), 2085));
  EXPECT_EQ(Field(notification, 4178, 273), Padded(std::u16string(272, u'n'), 273));
  EXPECT_EQ(Field(notification, 4724, 33), Padded(std::u16string(32, u'r'), 33));
  const std::vector<uint8_t> decision = qel::DecisionRecord(url, user, 3);
  ASSERT_EQ(decision.size(), 4744u);
  EXPECT_EQ(Field(decision, 28, 2085), Padded(std::u16string(2084, u'u'), 2085));
  EXPECT_EQ(Field(decision, 4198, 273), Padded(std::u16string(272, u'n'), 273));
  // A url of exactly 2084 units fits whole.
  EXPECT_EQ(Field(qel::NotificationRecord(std::u16string(2084, u'x'), u"", u""), 8, 2084), std::u16string(2084, u'x'));
}

TEST(QelRecordsTest, ResultTexts) {
  EXPECT_EQ(qel::SecureBrowserResult(), u"tressol:-2");
  EXPECT_EQ(qel::AgentResult(4321, std::nullopt), u"qvagent:4321");
  // The creation time is appended after a second colon only when one is given.
  EXPECT_EQ(qel::AgentResult(4321, 133000000000000000ll), u"qvagent:4321:133000000000000000");
}

TEST(QelRecordsTest, OnlyAWholeDecisionRecordIsReadAsOne) {
  std::vector<uint8_t> record = qel::DecisionRecord(u"u", u"n", 2);
  record.pop_back();
  // A decision record one byte short is refused, and seven bytes are too few for a header. The
  // header still reads from the short record.
  EXPECT_FALSE(qel::ReadDecision(record));
  EXPECT_FALSE(qel::ReadHeader(std::vector<uint8_t>(7)));
  const std::optional<qel::RecordHeader> header = qel::ReadHeader(record);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size, 4744u);
  EXPECT_EQ(header->version, 1u);
}

TEST(QelSecureBrowserTest, AStartWithoutAskingListsWhatTheAlertHasInOrder) {
  CQELAlert full;
  full.url = u"https://bank.example/a b?q=\"x\"";
  full.process_id = 77;
  full.application = u"C:\\Program Files\\My Browser\\my browser.exe";
  full.referrer = u"https://news.example/a b";
  full.desktop = u"Secure Desk";
  full.creation_time = 133000000000000000ll;
  CQELAlert none;
  CQELAlert no_process = none;
  no_process.process_id = -1;
  CQELAlert long_path = none;
  // Cut to 259 units first: the file name is what is left after the last separator.
  long_path.application = u"C:\\" + std::u16string(250, u'd') + u"\\browser.exe";
  // The application path is 3 + 250 + 12 = 265 units. Cut to 259, it ends just after the last
  // separator at unit 253, which leaves the file name "brows".
  const struct {
    const char* what;
    CQELAlert alert;
    const char16_t* arguments;
  } kCases[] = {
      {"every part", full,
       u"--ppid=4321 --url=https://bank.example/a%20b?q=&quot;x&quot; --auto --opid=77 --oapp=my%20browser.exe"
       u" --oref=https://news.example/a%20b --dk=Secure%20Desk --crtm=133000000000000000"},
      {"nothing", none, u"--ppid=4321 --auto"},
      {"process -1", no_process, u"--ppid=4321 --auto"},
      {"long path", long_path, u"--ppid=4321 --auto --oapp=brows"},
  };
  // --ppid comes first, then --url when present, then --auto. After them come --opid, --oapp,
  // --oref, --dk and --crtm, each only when the alert has it; a process id of 0 or -1 is left out.
  // Spaces become %20 and double quotes become &quot;, and --oapp holds only the file name.
  for (const auto& c : kCases) EXPECT_EQ(qel::AutoStartArguments(c.alert, 4321), c.arguments) << c.what;
}

// A url of the site's choosing stays one argument and adds none.
TEST(QelSecureBrowserTest, AStartFromThePopupEscapesTheUrlToo) {
  // The space and quote inside the url are escaped, so " --auto" stays part of the url argument.
  // The popup order puts --url first, then --ppid and --v-pp-type=alert.
  EXPECT_EQ(qel::PopupStartArguments(u"https://bank.example/a b\" --auto", 4321),
            u"--url=https://bank.example/a%20b&quot;%20--auto --ppid=4321 --v-pp-type=alert");
}

}  // namespace
