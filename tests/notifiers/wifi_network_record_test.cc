// The Wi-Fi agent's network record as the notifier reads and answers it, and the classes of the
// security types it names. Records are built here byte by byte at the agent's offsets, written out
// as numbers, so that a wrong constant in the product shows.

#include "notifiers/privacy/wifi_network_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "notifiers/privacy/wifi_security_type.h"

namespace wifi {
namespace {

// A record at an odd address, so that every field is read unaligned.
class RecordBytes {
 public:
  template <class T>
  RecordBytes& Put(size_t offset, T value) {
    // Fields are copied in and out with memcpy because they sit at odd addresses, where a typed
    // access would be unaligned.
    std::memcpy(record() + offset, &value, sizeof value);
    return *this;
  }
  template <class T>
  T Get(size_t offset) const {
    T value;
    std::memcpy(&value, record() + offset, sizeof value);
    return value;
  }
  // A wide string with its units in the record.
  RecordBytes& Inline(size_t offset, std::u16string_view text, uint64_t size, uint64_t capacity = 7) {
    // An inline string takes 32 bytes: a 16-byte buffer of up to eight units, then its 64-bit size
    // at +16 and its capacity at +24.
    std::memcpy(record() + offset, text.data(), text.size() * sizeof(char16_t));
    return Put(offset + 16, size).Put(offset + 24, capacity);
  }
  // A wide string with its units elsewhere.
  RecordBytes& Heap(size_t offset, const char16_t* units, uint64_t size, uint64_t capacity) {
    // A heap string keeps the units' address at the start, in place of the buffer.
    return Put(offset, reinterpret_cast<uintptr_t>(units)).Put(offset + 16, size).Put(offset + 24, capacity);
  }

  // The NetworkRecord reads and writes these very bytes, so any answers it sets show up in Get and
  // Bytes.
  NetworkRecord Record() { return NetworkRecord(NetworkRecord::Bytes(record(), kRecordSize)); }
  std::vector<uint8_t> Bytes() const { return {record(), record() + kRecordSize}; }

 private:
  // The record is 156 bytes: the name at 8, the security type at 72, the unsafe reason at 136, the
  // home, office and unsafe flags at 140 to 142, and the three 32-bit answers at 144, 148 and 152.
  static constexpr size_t kRecordSize = 156;
  uint8_t* record() { return storage_.data() + 1; }
  const uint8_t* record() const { return storage_.data() + 1; }

  // Zeroed, 8-aligned storage one byte longer than the record, which starts at the storage's
  // second byte.
  alignas(8) std::array<uint8_t, 1 + kRecordSize> storage_{};
};

// The long name lies on the heap with capacity 32 and the security type inline. Reason 1 and the
// home and unsafe flags are set.
TEST(NetworkRecordTest, ReadsEveryFieldAtTheAgentsOffsetsAtAnyAlignment) {
  const std::u16string long_name = u"Corporate guest network";
  RecordBytes bytes;
  bytes.Heap(8, long_name.c_str(), long_name.size(), long_name.size() + 9)
      .Inline(72, u"WPA2PSK", 7)
      .Put<uint32_t>(136, 1)
      .Put<uint8_t>(140, 1)
      .Put<uint8_t>(141, 0)
      .Put<uint8_t>(142, 1);
  const NetworkRecord record = bytes.Record();
  EXPECT_EQ(record.name().text, long_name);
  EXPECT_TRUE(record.name().valid);
  EXPECT_EQ(record.security_type().text, u"WPA2PSK");
  EXPECT_EQ(record.unsafe_reason(), 1u);
  EXPECT_TRUE(record.home());
  EXPECT_FALSE(record.office());
  EXPECT_TRUE(record.unsafe());
}

TEST(NetworkRecordTest, AFlagHoldsOnlyWhenItsByteIsOne) {
  // Only a byte of exactly 1 counts as set; 2 and 255 do not.
  for (const uint8_t value : {0, 1, 2, 255}) {
    RecordBytes bytes;
    bytes.Put<uint8_t>(140, value).Put<uint8_t>(141, value).Put<uint8_t>(142, value);
    const NetworkRecord record = bytes.Record();
    EXPECT_EQ(record.home(), value == 1) << int{value};
    EXPECT_EQ(record.office(), value == 1) << int{value};
    EXPECT_EQ(record.unsafe(), value == 1) << int{value};
  }
}

// Every byte outside 144 to 155 must be what it was before the three answers were set.
TEST(NetworkRecordTest, AnswersLandInTheirOwnFourBytesAndNowhereElse) {
  RecordBytes bytes;
  bytes.Inline(8, u"Home", 4).Put<uint32_t>(136, 7);
  const std::vector<uint8_t> before = bytes.Bytes();
  NetworkRecord record = bytes.Record();
  record.set_home_answer(3);
  record.set_office_answer(0x01020304);
  record.set_unsafe_answer(2);
  EXPECT_EQ(bytes.Get<uint32_t>(144), 3u);
  EXPECT_EQ(bytes.Get<uint32_t>(148), 0x01020304u);
  EXPECT_EQ(bytes.Get<uint32_t>(152), 2u);
  const std::vector<uint8_t> after = bytes.Bytes();
  for (size_t i = 0; i < before.size(); ++i) {
    if (i >= 144 && i < 156) continue;
    EXPECT_EQ(after[i], before[i]) << "byte " << i;
  }
}

// Each case sets whether the name is on the heap, its stored size and capacity, and whether the
// heap pointer is null, and gives what the reader must return.
struct TextCase {
  const char* what;
  bool heap;
  uint64_t size;
  uint64_t capacity;
  bool null_pointer;
  bool valid;
  size_t expected_length;
};

class NetworkTextTest : public ::testing::TestWithParam<TextCase> {};

// The size and capacity are echoed as stored even when the text is refused. Every inline case here
// has a capacity of 7 or less, and every heap case 8 or more. The heap units are 2048 'n'
// characters, enough for any size these cases accept.
TEST_P(NetworkTextTest, ReadsASoundStringAndRefusesABrokenOne) {
  const TextCase& c = GetParam();
  const std::u16string units(2048, u'n');
  RecordBytes bytes;
  if (c.heap) {
    bytes.Heap(8, c.null_pointer ? nullptr : units.c_str(), c.size, c.capacity);
  } else {
    bytes.Inline(8, u"1234567", c.size, c.capacity);
  }
  const RecordText text = bytes.Record().name();
  EXPECT_EQ(text.valid, c.valid);
  EXPECT_EQ(text.text.size(), c.expected_length);
  EXPECT_EQ(text.size, c.size);
  EXPECT_EQ(text.capacity, c.capacity);
}

// A text is refused when its size exceeds its capacity, when a heap size exceeds
// kMaxNetworkTextLength, or when its heap pointer is null, even with size 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkTextTest,
    ::testing::Values(TextCase{"empty inline", false, 0, 7, false, true, 0},
                      TextCase{"full inline", false, 7, 7, false, true, 7},
                      TextCase{"inline with a small capacity", false, 3, 3, false, true, 3},
                      TextCase{"inline size past its capacity", false, 5, 4, false, false, 0},
                      TextCase{"inline size past the buffer", false, 8, 7, false, false, 0},
                      TextCase{"heap", true, 8, 8, false, true, 8}, TextCase{"empty heap", true, 0, 15, false, true, 0},
                      TextCase{"heap at the longest", true, kMaxNetworkTextLength, 2047, false, true,
                               kMaxNetworkTextLength},
                      TextCase{"heap past the longest", true, kMaxNetworkTextLength + 1, 2047, false, false, 0},
                      TextCase{"heap size past its capacity", true, 20, 19, false, false, 0},
                      TextCase{"heap without a pointer", true, 10, 15, true, false, 0},
                      TextCase{"empty heap without a pointer", true, 0, 15, true, false, 0},
                      TextCase{"every bit set", true, UINT64_MAX, UINT64_MAX, false, false, 0}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Parameter names may hold only letters, digits and underscores, so every other character
      // becomes '_'. The cast keeps isalnum's argument in range for negative chars.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

struct ClassCase {
  const char16_t* type;
  SecurityClass expected;
};

// Whole ASCII names are compared without regard to case and without trimming. "shared" and "WEP"
// both give kShared, and "RSNA" and "WPA2" give kWpa2. Spaces, a hyphen, a missing or extra
// letter, or full-width letters give kUnknown.
TEST(SecurityClassTest, NamesAreClassedWhateverTheirCase) {
  const ClassCase cases[] = {
      {u"open", SecurityClass::kOpen},
      {u"OPEN", SecurityClass::kOpen},
      {u"oPeN", SecurityClass::kOpen},
      {u"shared", SecurityClass::kShared},
      {u"Shared", SecurityClass::kShared},
      {u"WEP", SecurityClass::kShared},
      {u"wep", SecurityClass::kShared},
      {u"WPA", SecurityClass::kWpa},
      {u"WPAPSK", SecurityClass::kWpaPsk},
      {u"wpaPsk", SecurityClass::kWpaPsk},
      {u"RSNA", SecurityClass::kWpa2},
      {u"WPA2", SecurityClass::kWpa2},
      {u"rsnapsk", SecurityClass::kWpa2Psk},
      {u"RSNAPSK", SecurityClass::kWpa2Psk},
      {u"WPA2PSK", SecurityClass::kWpa2Psk},
      {u"", SecurityClass::kUnknown},
      {u"WPA3", SecurityClass::kUnknown},
      {u"open ", SecurityClass::kUnknown},
      {u" open", SecurityClass::kUnknown},
      {u"ope", SecurityClass::kUnknown},
      {u"opens", SecurityClass::kUnknown},
      {u"WPA2-PSK", SecurityClass::kUnknown},
      {u"\uFF2F\uFF30\uFF25\uFF2E", SecurityClass::kUnknown},  // full-width
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(ClassOfSecurityType(c.type), c.expected)
        << std::string(c.type, c.type + std::char_traits<char16_t>::length(c.type));
  }
}

TEST(SecurityClassTest, AUnitBeyondAsciiIsNotFoldedOntoALetter) {
  // A fold that looked at the low byte alone would take U+014F for "O".
  const std::u16string almost_open = {static_cast<char16_t>(u'O' + 0x100), u'P', u'E', u'N'};
  EXPECT_EQ(ClassOfSecurityType(almost_open), SecurityClass::kUnknown);
}

}  // namespace
}  // namespace wifi
