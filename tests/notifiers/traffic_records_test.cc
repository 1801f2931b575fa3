// The traffic scanner's mail record and the traffic-inspection service's popup payload: what each
// field decodes to, and what a cut, hostile or foreign record leaves.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "notifiers/threats/http_popup_payload.h"
#include "notifiers/threats/mail_scan_record.h"

namespace {

using mail_scan::EmailVirusinfo;
using mail_scan::ReadEmailVirusinfo;
using http_traffic::ReadPopupPayload;

// A record written field after field, little-endian.
class Writer {
 public:
  // Writes the low sizeof(T) bytes of value, lowest first, through a 64-bit cast.
  // Put(uint32_t{0x11223344}) appends 44 33 22 11. A negative int32_t such as -22 keeps its 32-bit
  // two's-complement bytes, because only four bytes are taken.
  template <class T>
  Writer& Put(T value) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return *this;
  }
  // A string in the form the readers expect: a 32-bit count of UTF-16 units, then two bytes per
  // unit, so "from" takes 4 + 8 = 12 bytes.
  Writer& Utf16(const std::u16string& text) {
    Put(static_cast<int32_t>(text.size()));
    for (const char16_t unit : text) Put(static_cast<uint16_t>(unit));
    return *this;
  }
  // The same layout with one byte per character, the count being bytes.
  Writer& Bytes(const std::string& text) {
    Put(static_cast<int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // Copies all but the last count bytes; count must not exceed the size.
  std::vector<uint8_t> Cut(size_t count) const {
    return {bytes_.begin(), bytes_.end() - static_cast<ptrdiff_t>(count)};
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Mail lays out the version, the source, six detail strings, the event id, two 32-bit numbers and
// one 64-bit number, so the record always ends in 16 bytes of numbers.
Writer Mail(uint32_t version, uint32_t source, const std::u16string& event_id) {
  Writer writer;
  writer.Put(version).Put(source);
  for (const char16_t* text : {u"from", u"subject", u"item", u"threat", u"to", u"server"}) writer.Utf16(text);
  writer.Utf16(event_id).Put(uint32_t{0x11223344}).Put(uint32_t{0x55667788}).Put(uint64_t{0x0102030405060708});
  return writer;
}

// Version 1 is the one the reader accepts, and a source of 2 reads as kSmtp.
TEST(EmailVirusinfoTest, EveryFieldIsRead) {
  const EmailVirusinfo record = ReadEmailVirusinfo(Mail(1, 2, u"ev\u00e9-1").bytes());
  EXPECT_EQ(record.version, 1u);
  EXPECT_EQ(record.source, EmailVirusinfo::kSmtp);
  EXPECT_EQ(record.details[0], u"from");
  EXPECT_EQ(record.details[5], u"server");
  EXPECT_EQ(record.event_id, u"ev\u00e9-1");
  EXPECT_EQ(record.first_number, 0x11223344u);
  EXPECT_EQ(record.second_number, 0x55667788u);
  EXPECT_EQ(record.third_number, 0x0102030405060708u);
}

TEST(EmailVirusinfoTest, AnotherVersionLeavesTheRecordEmpty) {
  // 0x01000000 is 1 with its four bytes reversed, so a record written big-endian is refused too.
  for (const uint32_t version : {0u, 2u, 0x01000000u, 0xFFFFFFFFu}) {
    const EmailVirusinfo record = ReadEmailVirusinfo(Mail(version, 1, u"7").bytes());
    EXPECT_EQ(record.source, EmailVirusinfo::kUnknown) << version;
    EXPECT_EQ(record.event_id, u"") << version;
    EXPECT_EQ(record.details[0], u"") << version;
  }
}

// Mail(1, 1, "42") is 8 bytes of version and source, 82 of details, 8 of event id and 16 of
// numbers: 114 in all. Cutting 13 leaves 101 bytes, only three of the first number's four, so that
// number stays 0. Cutting 1 leaves the first two numbers whole. A field is taken only when all its
// bytes are there, and the fields before it are kept.
TEST(EmailVirusinfoTest, ACutRecordKeepsTheFieldsBeforeTheCut) {
  const Writer whole = Mail(1, 1, u"42");
  const size_t numbers = 16;
  const struct {
    size_t cut;
    uint32_t source;
    std::u16string first_detail;
    std::u16string event_id;
    uint32_t first_number;
  } kCases[] = {
      {whole.bytes().size(), 0, u"", u"", 0},       // nothing
      {whole.bytes().size() - 3, 0, u"", u"", 0},   // the version is cut
      {whole.bytes().size() - 6, 0, u"", u"", 0},   // the source is cut
      {whole.bytes().size() - 8, 1, u"", u"", 0},   // version and source only
      {whole.bytes().size() - 13, 1, u"", u"", 0},  // the first string is cut after its count
      {numbers + 1, 1, u"from", u"", 0},            // the event id's last unit is cut
      {numbers, 1, u"from", u"42", 0},              // the numbers are gone
      {numbers - 3, 1, u"from", u"42", 0},          // the first number is cut
      {1, 1, u"from", u"42", 0x11223344},           // the last number is cut
  };
  for (const auto& c : kCases) {
    const EmailVirusinfo record = ReadEmailVirusinfo(whole.Cut(c.cut));
    EXPECT_EQ(record.source, c.source) << c.cut;
    EXPECT_EQ(record.details[0], c.first_detail) << c.cut;
    EXPECT_EQ(record.event_id, c.event_id) << c.cut;
    EXPECT_EQ(record.first_number, c.first_number) << c.cut;
    EXPECT_EQ(record.third_number, 0u) << c.cut;
  }
}

// After version 1 and source 2, the record holds a count and the four bytes of "ab". A count is
// honoured only when it is positive and all its units fit in what is left, so 3, the negative
// counts and the huge ones read as empty. The second detail and the event id stay empty in every
// case, while the source, read before the count, stays kSmtp.
TEST(EmailVirusinfoTest, HostileCountsNeverReadOutsideTheRecord) {
  // The record ends with the two units "ab" after the first string's count.
  const struct {
    int32_t count;
    std::u16string read;
  } kCases[] = {
      {0, u""},
      {-1, u""},
      {std::numeric_limits<int32_t>::min(), u""},
      {1, u"a"},
      {2, u"ab"},
      {3, u""},  // one unit more than there is
      {0x40000000, u""},  // twice that many bytes is 0 in 32 bits
      {0x7FFFFFF0, u""},
      {std::numeric_limits<int32_t>::max(), u""},
  };
  for (const auto& c : kCases) {
    Writer writer;
    writer.Put(uint32_t{1}).Put(uint32_t{2}).Put(c.count).Put(uint16_t{u'a'}).Put(uint16_t{u'b'});
    const EmailVirusinfo record = ReadEmailVirusinfo(writer.bytes());
    EXPECT_EQ(record.source, EmailVirusinfo::kSmtp) << c.count;
    EXPECT_EQ(record.details[0], c.read) << c.count;
    EXPECT_EQ(record.details[1], u"") << c.count;
    EXPECT_EQ(record.event_id, u"") << c.count;
  }
}

// A popup payload is a 64-bit signature, the name as a byte string, then the title and text as
// UTF-16 strings. A 32-bit session id may follow.
Writer Payload(uint64_t signature, const std::string& name, const std::u16string& title, const std::u16string& text) {
  Writer writer;
  writer.Put(signature).Bytes(name).Utf16(title).Utf16(text);
  return writer;
}

// The session id is appended after the empty text, and the empty text reads back as an empty
// string in a payload that is still given.
TEST(PopupPayloadTest, EveryFieldIsRead) {
  Writer writer = Payload(http_traffic::kPopupSignature, "ignistraffic.msg-popup", u"T\u00eftle", u"");
  writer.Put(uint32_t{3});
  const auto payload = ReadPopupPayload(writer.bytes());
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->title, u"T\u00eftle");
  EXPECT_EQ(payload->text, u"");
  EXPECT_EQ(payload->session_id, 3u);
}

// Each of these makes ReadPopupPayload return no payload at all. The name must match its expected
// 22 bytes exactly, so a shorter name, or one with a trailing zero byte, fails. Cutting 16 from a
// 20-byte payload leaves half the signature, and cutting 9 from a 42-byte one leaves the name a
// byte short.
TEST(PopupPayloadTest, WrongOrCutSignaturesAndNamesAreNoPayload) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } kCases[] = {
      {"empty", {}},
      {"another signature", Payload(0x9dddce5736084c04, "ignistraffic.msg-popup", u"t", u"x").bytes()},
      {"the signature byte-swapped", Payload(0x034c083657cedd9d, "ignistraffic.msg-popup", u"t", u"x").bytes()},
      {"the signature cut", Payload(http_traffic::kPopupSignature, "", u"", u"").Cut(16)},
      {"another name", Payload(http_traffic::kPopupSignature, "ignistraffic.msg-pop", u"t", u"x").bytes()},
      {"the name with a zero", Payload(http_traffic::kPopupSignature, std::string("ignistraffic.msg-popup\0", 23), u"t",
                                       u"x").bytes()},
      {"the name cut", Payload(http_traffic::kPopupSignature, "ignistraffic.msg-popup", u"", u"").Cut(9)},
      {"a negative name count", Writer().Put(http_traffic::kPopupSignature).Put(int32_t{-22}).bytes()},
      {"a huge name count", Writer().Put(http_traffic::kPopupSignature).Put(int32_t{0x7FFFFFFF}).bytes()},
  };
  for (const auto& c : kCases) EXPECT_FALSE(ReadPopupPayload(c.bytes)) << c.what;
}

// The whole payload is 8 + 26 + 14 + 12 = 60 bytes. Cutting 1 byte, or all 12 bytes of the text,
// loses only the text. Cutting 13 reaches into the title's units, and cutting 22 leaves the
// title's count but none of its units, so both strings are lost. With the signature and name
// whole, a payload is still given, but its session id is kNoSession unless all four of its bytes
// are there.
TEST(PopupPayloadTest, ACutPayloadKeepsWhatWasReadAndNoSession) {
  const Writer whole = Payload(http_traffic::kPopupSignature, "ignistraffic.msg-popup", u"title", u"text");
  const struct {
    size_t cut;
    std::u16string title;
    std::u16string text;
  } kCases[] = {{0, u"title", u"text"}, {1, u"title", u""}, {12, u"title", u""}, {13, u"", u""}, {22, u"", u""}};
  for (const auto& c : kCases) {
    const auto payload = ReadPopupPayload(whole.Cut(c.cut));
    ASSERT_TRUE(payload) << c.cut;
    EXPECT_EQ(payload->title, c.title) << c.cut;
    EXPECT_EQ(payload->text, c.text) << c.cut;
    EXPECT_EQ(payload->session_id, http_traffic::kNoSession) << c.cut;
  }
  // Three bytes of session id are not enough, so it still reads as kNoSession.
  Writer three_bytes_of_session = whole;
  three_bytes_of_session.Put(uint16_t{1}).Put(uint8_t{0});
  EXPECT_EQ(ReadPopupPayload(three_bytes_of_session.bytes())->session_id, http_traffic::kNoSession);
}

}  // namespace
