/*
 * ParseAlertRecord decodes a byte block into an optional AlertRecord, and these tests build such
 * blocks by hand to check what it accepts and what it reads. BlockWriter puts little-endian values
 * at fixed offsets and grows the block as needed. Head writes the shared 24-byte head, with the
 * kind at 0 and the payload reference at 16. ConnectionBlock and ApplicationBlock add each kind's
 * fields at their minimum size and fill unused spans with junk. The tests then shrink, grow,
 * overwrite or shift those blocks, and check whether each one is accepted and which fields it
 * yields.
 */
#include "notifiers/network/firewall_alert_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace firewall {
namespace {

// A block under construction: little-endian values at fixed offsets, growing as they are put.
class BlockWriter {
 public:
  // Writes the value low byte first, so Put<uint16_t>(0, 0x1234) leaves 0x34 at offset 0 and 0x12
  // at offset 1.
  template <class T>
  BlockWriter& Put(size_t offset, T value) {
    Grow(offset + sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) bytes_[offset + i] = static_cast<uint8_t>(uint64_t{value} >> (8 * i));
    return *this;
  }
  // Writes two bytes per UTF-16 unit and no length or terminator; callers write those themselves.
  BlockWriter& Utf16(size_t offset, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) Put<uint16_t>(offset + 2 * i, text[i]);
    return *this;
  }
  BlockWriter& Fill(size_t offset, size_t count, uint8_t byte) {
    Grow(offset + count);
    for (size_t i = 0; i < count; ++i) bytes_[offset + i] = byte;
    return *this;
  }
  // Unlike Grow it can also shrink, which cuts off trailing fields; growing adds zero bytes.
  BlockWriter& Resize(size_t size) {
    bytes_.resize(size);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  // Only grows, so Put and Fill never cut off bytes written earlier.
  void Grow(size_t size) {
    if (bytes_.size() < size) bytes_.resize(size);
  }
  std::vector<uint8_t> bytes_;
};

// Non-zero in several bytes, so the head passes the payload reference check that
// ThePayloadReferenceMustBeNonZeroInAllItsBytes probes.
constexpr uint64_t kPayloadReference = 0x00007FF6'12345678;
constexpr uint8_t kJunk = 0xA5;  // in the bytes the decoder must not read

// The common head: kind, junk, payload reference.
BlockWriter Head(uint32_t kind) {
  BlockWriter block;
  // Bytes 4 to 15 are junk, so a decoder that read them would see 0xA5 instead of zeros.
  block.Put<uint32_t>(0, kind).Fill(4, 12, kJunk).Put<uint64_t>(16, kPayloadReference);
  return block;
}

// A connection block (kinds 1 and 3) of exactly its minimum size: 10.1.2.3/24 port 51000 to
// 192.168.1.254 port 443, TCP, direction 0x01020304, from `path`. `family` 1 is IPv4.
BlockWriter ConnectionBlock(uint32_t kind, std::u16string_view path, uint32_t family = 1) {
  BlockWriter block = Head(kind);
  // The connection part starts right after the 24-byte head.
  constexpr size_t p = 24;
  // 144 junk bytes, from offset 24 to 168, where the path length goes; the fields below overwrite
  // parts of them.
  block.Fill(p, 144, kJunk);
  if (family == 1) {
    // IPv4 address and mask of x at p+0 and p+4, and of y at p+20 and p+24; the rest of each
    // 20-byte slot stays junk.
    block.Put<uint32_t>(p + 0, 0x0A010203).Put<uint32_t>(p + 4, 0xFFFFFF00);
    block.Put<uint32_t>(p + 20, 0xC0A801FE).Put<uint32_t>(p + 24, 0xFFFFFFFF);
  } else {
    // IPv6 fills each 16-byte address, x with 0xF0 to 0xFF and y with 0x10 to 0x1F, and puts the
    // prefix length in the following byte.
    for (uint8_t i = 0; i < 16; ++i) {
      block.Put<uint8_t>(p + i, static_cast<uint8_t>(0xF0 + i));
      block.Put<uint8_t>(p + 20 + i, static_cast<uint8_t>(0x10 + i));
    }
    block.Put<uint8_t>(p + 16, 64).Put<uint8_t>(p + 36, 128);
  }
  block.Put<uint16_t>(p + 40, 51000).Put<uint16_t>(p + 42, 443);
  block.Put<uint32_t>(p + 44, family).Put<uint8_t>(p + 48, 6).Put<uint32_t>(p + 52, 0x01020304);
  // The path length is in bytes at offset 168, and the UTF-16 units start at 172.
  block.Put<uint32_t>(p + 144, static_cast<uint32_t>(2 * path.size())).Utf16(p + 148, path);
  // A zero terminator follows the path, so the minimum size is 174 + 2n, for example 184 for the
  // five units of "a.exe".
  block.Put<uint16_t>(p + 148 + 2 * path.size(), 0);
  return block;
}

// An application block (kind 2) of exactly its minimum size.
BlockWriter ApplicationBlock(std::u16string_view path) {
  BlockWriter block = Head(2);
  // Offsets 24 to 63 are junk; the application kind has no connection fields.
  block.Fill(24, 40, kJunk);
  // Length in bytes at 64, path units from 68.
  block.Put<uint32_t>(64, static_cast<uint32_t>(2 * path.size())).Utf16(68, path);
  // The block ends at 72 + 2n, for example 82 for "a.exe"; the bytes after the path are zero.
  return block.Resize(72 + 2 * path.size());
}

std::optional<AlertRecord> Parse(const BlockWriter& block) { return ParseAlertRecord(block.bytes()); }

TEST(FirewallAlertRecord, ConnectionBlocksDecodeEveryField) {
  for (uint32_t kind : {1u, 3u}) {
    SCOPED_TRACE(kind);
    const std::optional<AlertRecord> record = Parse(ConnectionBlock(kind, u"C:\\Apps\\browser.exe"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, kind);
    EXPECT_TRUE(record->x.ipv4);
    EXPECT_EQ(record->x.v4, 0x0A010203u);
    EXPECT_EQ(record->x.v4_mask, 0xFFFFFF00u);
    EXPECT_TRUE(record->y.ipv4);
    EXPECT_EQ(record->y.v4, 0xC0A801FEu);
    EXPECT_EQ(record->y.v4_mask, 0xFFFFFFFFu);
    EXPECT_EQ(record->port_x, 51000);
    EXPECT_EQ(record->port_y, 443);
    EXPECT_EQ(record->protocol, 6);
    EXPECT_EQ(record->direction, 0x01020304u);
    EXPECT_EQ(record->application_path, u"C:\\Apps\\browser.exe");
  }
}

// Only family 1 reads as IPv4; 0, 2, 23 and 0x101 all read as IPv6.
TEST(FirewallAlertRecord, EveryFamilyButOneIsIpv6) {
  const struct {
    uint32_t family;
    bool ipv4;
  } cases[] = {{1, true}, {0, false}, {2, false}, {23, false}, {0x101, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const std::optional<AlertRecord> record = Parse(ConnectionBlock(1, u"", c.family));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->x.ipv4, c.ipv4);
    EXPECT_EQ(record->y.ipv4, c.ipv4);
  }
  // Family 2 is decoded again to check the IPv6 bytes and prefixes written by ConnectionBlock.
  const std::optional<AlertRecord> record = Parse(ConnectionBlock(1, u"", 2));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->x.v6, (std::array<uint8_t, 16>{0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA,
                                                   0xFB, 0xFC, 0xFD, 0xFE, 0xFF}));
  EXPECT_EQ(record->x.v6_prefix, 64);
  EXPECT_EQ(record->y.v6[0], 0x10);
  EXPECT_EQ(record->y.v6[15], 0x1F);
  EXPECT_EQ(record->y.v6_prefix, 128);
  EXPECT_EQ(record->port_x, 51000);
}

// Kind 2 leaves the address, port and protocol fields at zero, and kind 4 has no path at all.
TEST(FirewallAlertRecord, ApplicationAndSilentBlocksCarryNoConnection) {
  const std::optional<AlertRecord> application = Parse(ApplicationBlock(u"/opt/app/bin/tool"));
  ASSERT_TRUE(application);
  EXPECT_EQ(application->kind, 2u);
  EXPECT_EQ(application->application_path, u"/opt/app/bin/tool");
  EXPECT_EQ(application->x.v4, 0u);
  EXPECT_EQ(application->port_x, 0);
  EXPECT_EQ(application->protocol, 0);

  // A kind-4 block is just the 24-byte head padded with zeros to its 60-byte minimum.
  const std::optional<AlertRecord> silent = Parse(Head(4).Resize(60));
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->kind, 4u);
  EXPECT_TRUE(silent->application_path.empty());
}

TEST(FirewallAlertRecord, AZeroPathLengthIsTheOperatingSystem) {
  for (const BlockWriter& block : {ConnectionBlock(1, u""), ApplicationBlock(u"")}) {
    const std::optional<AlertRecord> record = Parse(block);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->application_path.empty());
  }
}

// Each block is accepted at its minimum size and at 100 bytes more, and rejected one byte short;
// an empty block and a bare 24-byte kind-4 head are rejected too.
TEST(FirewallAlertRecord, BlocksAreAcceptedFromTheirMinimumSizeOn) {
  const struct {
    const char* what;
    BlockWriter block;
    size_t minimum;
  } cases[] = {
      {"connection, no path", ConnectionBlock(1, u""), 174},
      {"connection, 5 units", ConnectionBlock(1, u"a.exe"), 184},
      {"silent connection, 5 units", ConnectionBlock(3, u"a.exe"), 184},
      {"application, no path", ApplicationBlock(u""), 72},
      {"application, 5 units", ApplicationBlock(u"a.exe"), 82},
      {"silent", Head(4).Resize(60), 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied, because Resize changes the block in place; BlockWriter(block) below leaves this copy
    // whole for the one-byte-short check.
    BlockWriter block = c.block;
    ASSERT_EQ(block.bytes().size(), c.minimum);
    EXPECT_TRUE(Parse(block));
    EXPECT_TRUE(Parse(BlockWriter(block).Resize(c.minimum + 100))) << "a longer block";
    EXPECT_FALSE(Parse(block.Resize(c.minimum - 1))) << "one byte short";
  }
  EXPECT_FALSE(ParseAlertRecord({}));
  EXPECT_FALSE(Parse(Head(4).Resize(24)));
}

TEST(FirewallAlertRecord, KindsOutsideOneToFourAreRejected) {
  for (uint32_t kind : {0u, 5u, 0x101u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(kind);
    // Grown to 400 bytes, so only the kind can cause the rejection.
    EXPECT_FALSE(Parse(ConnectionBlock(kind, u"a.exe").Resize(400)));
  }
}

TEST(FirewallAlertRecord, ThePayloadReferenceMustBeNonZeroInAllItsBytes) {
  const struct {
    uint64_t reference;
    bool accepted;
  } cases[] = {{0, false}, {1, true}, {0x0000000100000000, true}, {0xFF00000000000000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    // The same references are tried on all three block shapes; a reference with a single non-zero
    // byte, low or high, is accepted.
    EXPECT_EQ(Parse(ConnectionBlock(1, u"a.exe").Put<uint64_t>(16, c.reference)).has_value(), c.accepted);
    EXPECT_EQ(Parse(ApplicationBlock(u"a.exe").Put<uint64_t>(16, c.reference)).has_value(), c.accepted);
    EXPECT_EQ(Parse(Head(4).Resize(60).Put<uint64_t>(16, c.reference)).has_value(), c.accepted);
  }
}

TEST(FirewallAlertRecord, PathLengthsThatWouldWrapAreRejected) {
  // 2^32 - 174 and 2^32 - 72 make the 32-bit sum with the fixed part zero; 2^32 - 2 does so with the
  // terminator.
  for (uint32_t length : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFF52u, 0xFFFFFFB8u, 0x80000000u}) {
    SCOPED_TRACE(length);
    // Grown to 4096 bytes, so only the length field at 168 (connection) or 64 (application) can
    // cause the rejection.
    EXPECT_FALSE(Parse(ConnectionBlock(1, u"a.exe").Resize(4096).Put<uint32_t>(168, length)));
    EXPECT_FALSE(Parse(ApplicationBlock(u"a.exe").Resize(4096).Put<uint32_t>(64, length)));
  }
}

TEST(FirewallAlertRecord, PathsAreWholeUnitsCutAtTheFirstZero) {
  const struct {
    const char* what;
    std::u16string written;
    uint32_t length;
    std::u16string expected;
  } cases[] = {
      {"odd length drops the half unit", u"abcd", 7, u"abc"},
      {"one byte is no unit", u"abcd", 1, u""},
      {"embedded zero ends the path", std::u16string(u"ab\0cd", 5), 10, u"ab"},
      {"leading zero is an empty path", std::u16string(u"\0cd", 3), 6, u""},
      {"units past the length are not read", u"abcdef", 6, u"abc"},
      {"non-ASCII units survive", u"\u00FCber\U0001F600", 12, u"\u00FCber\U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Sized to the declared length, so a decoder that reads further leaves the block.
    BlockWriter connection = ConnectionBlock(1, u"");
    // The path is written at 172, the block is cut to 174 + length, and the length is set; for
    // "abcd" with length 7 the block is 181 bytes and yields "abc".
    connection.Utf16(172, c.written).Resize(174 + c.length).Put<uint32_t>(168, c.length);
    const std::optional<AlertRecord> from_connection = Parse(connection);
    ASSERT_TRUE(from_connection);
    EXPECT_EQ(from_connection->application_path, c.expected);

    BlockWriter application = ApplicationBlock(u"");
    // The same path, at 68, in a block of 72 + length bytes, must decode the same way.
    application.Utf16(68, c.written).Resize(72 + c.length).Put<uint32_t>(64, c.length);
    const std::optional<AlertRecord> from_application = Parse(application);
    ASSERT_TRUE(from_application);
    EXPECT_EQ(from_application->application_path, c.expected);
  }
}

// The parser must not depend on alignment: shifts 1 to 7 place the block at every offset within 8
// bytes.
TEST(FirewallAlertRecord, BlocksAtAnyAlignmentDecodeAlike) {
  const std::vector<uint8_t> bytes = ConnectionBlock(1, u"a.exe").bytes();
  for (size_t shift = 1; shift < 8; ++shift) {
    SCOPED_TRACE(shift);
    std::vector<uint8_t> message(shift, 0);
    message.insert(message.end(), bytes.begin(), bytes.end());
    // The subspan starts after the zero prefix, so the record is read from an address that is not
    // a multiple of 8.
    const std::optional<AlertRecord> record = ParseAlertRecord(std::span(message).subspan(shift));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->y.v4, 0xC0A801FEu);
    EXPECT_EQ(record->direction, 0x01020304u);
    EXPECT_EQ(record->application_path, u"a.exe");
  }
}

}  // namespace
}  // namespace firewall
