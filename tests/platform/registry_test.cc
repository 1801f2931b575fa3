/*
 * Tests the registry API against a temporary SQLite store of its own for each test. Typed values
 * must round-trip together with their raw bytes. Key and value names must match without regard to
 * case. Missing keys and values answer kFileNotFound, and reading a value as the wrong type
 * answers kInvalidData and leaves the output untouched. Two writer threads share one file, and the
 * store is switched between operations to show the host's choice is asked for each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/registry_fixture.h"

// The registry's behaviour on every platform: typed values, names, keys, concurrent writers and the
// host's choice of store.
namespace {

using namespace test;
using reg::Hive;

// Returns the UTF-16 code units' bytes as they lie in memory, the form the raw data of a kRegSz
// value is compared in; u"ab" gives four bytes, 'a',0,'b',0 on a little-endian machine.
std::vector<uint8_t> Bytes(std::u16string_view text) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  return {data, data + text.size() * sizeof(char16_t)};
}

// Appends the decimal digits of number one by one, which works because std::to_string yields only
// ASCII digits; prefix u"a" with 12 gives u"a12".
std::u16string NumberedName(const char16_t* prefix, uint32_t number) {
  std::u16string name(prefix);
  for (const char c : std::to_string(number)) name += static_cast<char16_t>(c);
  return name;
}

TEST_F(RegistryTest, StringsRoundTripWithTheirTerminatorStored) {
  // The cases cover empty text, non-ASCII letters, surrogate pairs and an embedded null; the last
  // one shows a string is stored by its length, not cut at its first zero.
  const std::u16string cases[] = {u"",       u"en-us", u"Grüße", u"日本語", u"\U0001F600 \U00010348",
                                  std::u16string(u"a\0b", 3)};
  for (const std::u16string& text : cases) {
    ASSERT_EQ(reg::WriteString(Hive::kUsers, u".DEFAULT\\Software\\SetID", u"wslibsite_lang", text), 0u);
    std::u16string read;
    ASSERT_EQ(reg::ReadString(Hive::kUsers, u".DEFAULT\\Software\\SetID", u"wslibsite_lang", &read), 0u);
    EXPECT_EQ(read, text);
    reg::Value raw;
    ASSERT_EQ(reg::QueryValue(Hive::kUsers, u".DEFAULT\\Software\\SetID", u"wslibsite_lang", &raw), 0u);
    EXPECT_EQ(raw.type, reg::kRegSz);
    // The raw data is the text plus one stored terminator at two bytes per code unit, so "en-us"
    // gives 12 bytes.
    EXPECT_EQ(raw.data, Bytes(text + u'\0'));
  }
}

TEST_F(RegistryTest, DwordsRoundTripAsFourBytes) {
  // Covers zero and the signed and unsigned 32-bit limits, including all bits set.
  for (const uint32_t number : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"Software\\Quenvale", u"InstallTime", number), 0u);
    // read starts at a value that no case writes, so a read that left it alone would fail the
    // check.
    uint32_t read = 12345;
    ASSERT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Software\\Quenvale", u"InstallTime", &read), 0u);
    EXPECT_EQ(read, number);
    reg::Value raw;
    ASSERT_EQ(reg::QueryValue(Hive::kCurrentUser, u"Software\\Quenvale", u"InstallTime", &raw), 0u);
    EXPECT_EQ(raw.type, reg::kRegDword);
    ASSERT_EQ(raw.data.size(), 4u);
    // Compared with the number's own bytes in memory, so the stored form is the host's byte order.
    EXPECT_EQ(std::memcmp(raw.data.data(), &number, 4), 0);
  }
}

// The read key and name differ in case from those written, and the folding has to cover Cyrillic,
// Latin-1 and Greek letters as well as ASCII.
TEST_F(RegistryTest, KeyAndValueNamesCompareCaseInsensitively) {
  struct Case {
    std::u16string_view written_key, written_name, read_key, read_name;
  };
  const Case cases[] = {
      {u"Software\\SetID", u"wslibsite_lang", u"SOFTWARE\\setid", u"WSLIBSITE_LANG"},
      {u"Ключ\\Ёлка", u"Значение", u"КЛЮЧ\\ёЛКА", u"зНАЧЕНИЕ"},
      {u"Ärger\\Straße", u"ÿþ", u"äRGER\\STRAßE", u"ŸÞ"},
      {u"Ελλάδα", u"όνομα", u"ΕΛΛΆΔΑ", u"ΌΝΟΜΑ"},
      {u"\\Software\\\\Quenvale\\", u"", u"software\\quenvale", u""},  // empty parts; the default value
  };
  for (const Case& c : cases) {
    // The case's index in the array labels any failure inside the loop.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    ASSERT_EQ(reg::WriteString(Hive::kLocalMachine, c.written_key, c.written_name, u"value"), 0u);
    std::u16string read;
    EXPECT_EQ(reg::ReadString(Hive::kLocalMachine, c.read_key, c.read_name, &read), 0u);
    EXPECT_EQ(read, u"value");
    // OpenKey has to find the key under its differently cased path too.
    EXPECT_EQ(reg::OpenKey(Hive::kLocalMachine, c.read_key), 0u);
  }
}

TEST_F(RegistryTest, ANameWrittenInAnotherCaseIsTheSameValue) {
  ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"Key", u"Name", 1), 0u);
  // The uppercase write replaces the first value instead of adding a second one, so the read
  // returns 2.
  ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"KEY", u"NAME", 2), 0u);
  uint32_t read = 0;
  ASSERT_EQ(reg::ReadDword(Hive::kCurrentUser, u"key", u"name", &read), 0u);
  EXPECT_EQ(read, 2u);
  // Deletion matches names in any case as well.
  ASSERT_EQ(reg::DeleteValue(Hive::kCurrentUser, u"kEy", u"nAmE"), 0u);
  EXPECT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Key", u"Name", &read), kFileNotFound);
}

TEST_F(RegistryTest, NamesThatOnlyLookAlikeStayApart) {
  // No expansion (ß is not "SS"), no accent stripping, and the hives are separate trees.
  ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"Key", u"ss", 1), 0u);
  ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"Key", u"ß", 2), 0u);
  ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"Key", u"é", 3), 0u);
  uint32_t read = 0;
  ASSERT_EQ(reg::ReadDword(Hive::kCurrentUser, u"key", u"SS", &read), 0u);
  EXPECT_EQ(read, 1u);
  ASSERT_EQ(reg::ReadDword(Hive::kCurrentUser, u"key", u"ß", &read), 0u);
  EXPECT_EQ(read, 2u);
  // The "e" without an accent does not find "é", and the same name under another hive is not
  // found.
  EXPECT_EQ(reg::ReadDword(Hive::kCurrentUser, u"key", u"e", &read), kFileNotFound);
  EXPECT_EQ(reg::ReadDword(Hive::kUsers, u"Key", u"ss", &read), kFileNotFound);
  EXPECT_EQ(reg::OpenKey(Hive::kLocalMachine, u"Key"), kFileNotFound);
}

TEST_F(RegistryTest, MissingKeyAndMissingValueBothAnswerNotFoundButOnlyOneKeyExists) {
  ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"Software\\Quenvale\\qvhtml", u"debug", 1), 0u);
  uint32_t read = 7;
  // The value is missing; its key is there, and so is every key above it.
  EXPECT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Software\\Quenvale\\qvhtml", u"other", &read), kFileNotFound);
  // Writing the value created its key and every key above it; the empty path is the hive's root,
  // which also counts as existing.
  for (const char16_t* key : {u"Software", u"software\\QUENVALE", u"Software\\Quenvale\\qvhtml", u""}) {
    EXPECT_EQ(reg::OpenKey(Hive::kCurrentUser, key), 0u) << "key exists";
  }
  // The key is missing.
  EXPECT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Software\\Other", u"debug", &read), kFileNotFound);
  EXPECT_EQ(reg::OpenKey(Hive::kCurrentUser, u"Software\\Other"), kFileNotFound);
  // A value's name added to its key's path names no key.
  EXPECT_EQ(reg::OpenKey(Hive::kCurrentUser, u"Software\\Quenvale\\qvhtml\\debug"), kFileNotFound);  // a value
  // Still 7, because every failed read above left its output as it was.
  EXPECT_EQ(read, 7u);
  // There is one registry whatever the view.
  EXPECT_EQ(reg::OpenKey(Hive::kCurrentUser, u"Software\\Quenvale", reg::View::k64Bit), 0u);
  // The 64-bit view reaches the same store and value as the default view.
  ASSERT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Software\\Quenvale\\qvhtml", u"debug", &read, reg::View::k64Bit), 0u);
  EXPECT_EQ(read, 1u);
}

TEST_F(RegistryTest, ReadingAnotherTypeIsInvalidData) {
  struct Case {
    uint32_t type;
    std::vector<uint8_t> data;
    bool is_string;
    bool is_dword;
  };
  // is_string and is_dword say which typed read accepts the case: a DWORD needs exactly four
  // bytes, and kRegBinary data is accepted by neither read, even with four bytes.
  const Case cases[] = {
      {reg::kRegSz, Bytes(std::u16string(u"1\0", 2)), true, false},
      {reg::kRegDword, {1, 0, 0, 0}, false, true},
      {reg::kRegDword, {1, 0, 0}, false, false},        // too short for a number
      {reg::kRegDword, {1, 0, 0, 0, 0}, false, false},  // too long
      {kRegBinary, {1, 0, 0, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // WriteValue stores any type with the bytes as given, which lets a test set up data that a
    // typed read must reject.
    ASSERT_EQ(reg::WriteValue(Hive::kUsers, u"Key", u"value", c.type, c.data), 0u);
    std::u16string text = u"untouched";
    uint32_t number = 42;
    EXPECT_EQ(reg::ReadString(Hive::kUsers, u"Key", u"value", &text), c.is_string ? 0u : kInvalidData);
    EXPECT_EQ(reg::ReadDword(Hive::kUsers, u"Key", u"value", &number), c.is_dword ? 0u : kInvalidData);
    // A rejected read must leave its output untouched.
    if (!c.is_string) {
      EXPECT_EQ(text, u"untouched");
    }
    if (!c.is_dword) {
      EXPECT_EQ(number, 42u);
    }
    reg::Value raw;
    // Whatever the typed reads answered, QueryValue returns the type and bytes exactly as written.
    ASSERT_EQ(reg::QueryValue(Hive::kUsers, u"Key", u"value", &raw), 0u);
    EXPECT_EQ(raw.type, c.type);
    EXPECT_EQ(raw.data, c.data);
  }
}

// ReadString takes whole code units only, drops a trailing odd byte and removes one final null if
// there is one; {'a',0,'b',0,'c'} is two units plus a stray byte, which gives "ab".
TEST_F(RegistryTest, StringsDropOnlyATerminatorThatIsThere) {
  struct Case {
    std::vector<uint8_t> data;
    std::u16string expected;
  };
  const Case cases[] = {
      {{0, 0}, u""},                                  // only the terminator
      {{}, u""},                                      // no bytes at all
      {{'a', 0, 'b', 0, 0, 0}, u"ab"},                // terminated
      {{'a', 0, 'b', 0}, u"ab"},                      // stored without the terminator
      {{'a', 0, 'b', 0, 'c'}, u"ab"},                 // an odd byte is no character
      {{'a'}, u""},                                   // a single odd byte
      {{'a', 0, 0, 0, 0, 0}, std::u16string(u"a\0", 2)},  // one terminator goes, the zero before it stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // The bytes are stored raw with the string type, without the terminator that WriteString would
    // add.
    ASSERT_EQ(reg::WriteValue(Hive::kUsers, u"Key", u"text", reg::kRegSz, c.data), 0u);
    std::u16string text = u"untouched";
    ASSERT_EQ(reg::ReadString(Hive::kUsers, u"Key", u"text", &text), 0u);
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
  ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"Software\\Quenvale", u"AutoQuickScanPopup", 1), 0u);
  ASSERT_EQ(reg::WriteDword(Hive::kCurrentUser, u"Software\\Quenvale", u"InstallTime", 2), 0u);
  EXPECT_EQ(reg::DeleteValue(Hive::kCurrentUser, u"Software\\Quenvale", u"AutoQuickScanPopup"), 0u);
  uint32_t read = 0;
  EXPECT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Software\\Quenvale", u"AutoQuickScanPopup", &read), kFileNotFound);
  EXPECT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Software\\Quenvale", u"InstallTime", &read), 0u);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(reg::OpenKey(Hive::kCurrentUser, u"Software\\Quenvale"), 0u);  // the key stays
  // A second delete of the same value answers not found, and so does a delete under a key that was
  // never written.
  EXPECT_EQ(reg::DeleteValue(Hive::kCurrentUser, u"Software\\Quenvale", u"AutoQuickScanPopup"), kFileNotFound);
  EXPECT_EQ(reg::DeleteValue(Hive::kCurrentUser, u"Software\\Missing", u"InstallTime"), kFileNotFound);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  // Every operation has its own connection, so two threads are two writers on one file.
  constexpr uint32_t kPerThread = 30;
  // Each thread writes 30 names of its own and also overwrites the shared "last" value, so the two
  // threads contend for one row as well as for one file.
  auto writer = [](const char16_t* prefix, std::atomic<uint32_t>* failures) {
    for (uint32_t i = 0; i < kPerThread; ++i) {
      const std::u16string name = NumberedName(prefix, i);
      if (reg::WriteDword(Hive::kCurrentUser, u"Shared", name, i) != 0) ++*failures;
      if (reg::WriteDword(Hive::kCurrentUser, u"Shared", u"last", i) != 0) ++*failures;
    }
  };
  // Atomic because both threads increment it at the same time.
  std::atomic<uint32_t> failures{0};
  std::thread first(writer, u"a", &failures);
  std::thread second(writer, u"b", &failures);
  first.join();
  second.join();
  // A write refused while the other thread held the file would be counted here, and the test
  // allows none.
  EXPECT_EQ(failures.load(), 0u);
  for (const char16_t* prefix : {u"a", u"b"}) {
    for (uint32_t i = 0; i < kPerThread; ++i) {
      uint32_t read = 0;
      ASSERT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Shared", NumberedName(prefix, i), &read), 0u);
      EXPECT_EQ(read, i);
    }
  }
  uint32_t last = 0;
  ASSERT_EQ(reg::ReadDword(Hive::kCurrentUser, u"Shared", u"last", &last), 0u);
  // The final value is 29 whichever thread wrote last, since both threads write the same sequence
  // from 0 to 29.
  EXPECT_EQ(last, kPerThread - 1);
}

// Choose only changes the path the hook returns; the writes landing in different files show that
// the path is asked for on every operation rather than once.
TEST_F(RegistryTest, TheHostChoosesTheDatabaseOnEveryOperation) {
  const std::string other = (folder_ / "other.db").string();
  ASSERT_EQ(reg::WriteString(Hive::kUsers, u"Key", u"where", u"first"), 0u);
  Choose(other);
  std::u16string text;
  // The other file does not exist yet, so the read answers not found, and the write that follows
  // creates it.
  EXPECT_EQ(reg::ReadString(Hive::kUsers, u"Key", u"where", &text), kFileNotFound);
  ASSERT_EQ(reg::WriteString(Hive::kUsers, u"Key", u"where", u"second"), 0u);
  Choose(path_);
  ASSERT_EQ(reg::ReadString(Hive::kUsers, u"Key", u"where", &text), 0u);
  EXPECT_EQ(text, u"first");
  Choose(other);
  ASSERT_EQ(reg::ReadString(Hive::kUsers, u"Key", u"where", &text), 0u);
  EXPECT_EQ(text, u"second");
}

// Reading creates nothing and changes nothing: an empty file stays empty, a database in another journal
// mode stays in it, and a database without the registry's tables is an empty registry.
// Another process holding the database locked for writing: a read answers instead of waiting for it.
}  // namespace
