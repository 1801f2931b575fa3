// The utilities library stand-in: its reader of the agent's version document, with documents as a
// careless or hostile writer may leave them, and the library loaded by the product's own loader
// from the build's output folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "agent/agent.h"
#include "agent/text.h"
#include "common/file_description.h"
#include "platform/module.h"
#include "suite/grisholm/version_records.h"
#include "support/built_files.h"
#include "support/temp_folder.h"

namespace {

// Copies each character as one byte, so UTF-8 sequences in the literals reach the reader
// unchanged.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// what names the case; result is the code the reader must return, and description is its answer,
// present only where a record with a FileDescription is found.
struct RecordCase {
  const char* what;
  std::string document;
  const char16_t* path;
  uint32_t result;
  std::optional<std::u16string> description;
};

class VersionRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(VersionRecordTest, AnswersTheFilesInformationOrRefusesTheWholeDocument) {
  const RecordCase& c = GetParam();
  const grisholm::VersionLookup lookup = grisholm::FindVersionRecord(Bytes(c.document), c.path);
  EXPECT_EQ(lookup.result, c.result);
  EXPECT_EQ(lookup.description, c.description);
}

// The boundary pair: a description of exactly kMaxDescriptionLength characters is read, while one
// more makes the reader refuse the whole document.
const std::string kLong(grisholm::kMaxDescriptionLength + 1, 'x');
const std::string kLongest(grisholm::kMaxDescriptionLength, 'x');

// The cases expect 0 where the path has a record, 2 where none matches, and 13 for any document
// that breaks a rule, even when the broken record is not the one asked for, as in "another entry
// broken".
INSTANTIATE_TEST_SUITE_P(
    Documents, VersionRecordTest,
    ::testing::Values(
        RecordCase{"described", R"({"files": {"C:\\A\\ed.exe": {"FileDescription": "Editor"}}})", u"C:\\A\\ed.exe", 0,
                   u"Editor"},
        RecordCase{"letter case ignored", R"({"files": {"C:\\A\\ed.exe": {"FileDescription": "Editor"}}})",
                   u"c:\\a\\ED.EXE", 0, u"Editor"},
        RecordCase{"without a description", R"({"files": {"C:\\A\\ed.exe": {}}})", u"C:\\A\\ed.exe", 0, std::nullopt},
        RecordCase{"another file", R"({"files": {"C:\\A\\ed.exe": {"FileDescription": "Editor"}}})", u"C:\\A\\ed.exe2",
                   2, std::nullopt},
        RecordCase{"no files at all", R"({})", u"C:\\A\\ed.exe", 2, std::nullopt},
        RecordCase{"non-ASCII text", "{\"files\": {\"C:\\\\\xC3\xA9.exe\": {\"FileDescription\": \"\xE6\x97\xA5\"}}}",
                   u"C:\\\u00E9.exe", 0, u"\u65E5"},
        RecordCase{"the longest description", R"({"files": {"a": {"FileDescription": ")" + kLongest + R"("}}})", u"a",
                   0, agent::FromUtf8(kLongest)},
        RecordCase{"a description too long", R"({"files": {"a": {"FileDescription": ")" + kLong + R"("}}})", u"a", 13,
                   std::nullopt},
        RecordCase{"not JSON", "{\"files\": {", u"a", 13, std::nullopt},
        RecordCase{"empty", "", u"a", 13, std::nullopt},
        RecordCase{"not an object", R"(["a"])", u"a", 13, std::nullopt},
        RecordCase{"files not an object", R"({"files": ["a"]})", u"a", 13, std::nullopt},
        RecordCase{"an entry not an object", R"({"files": {"a": "Editor"}})", u"a", 13, std::nullopt},
        RecordCase{"a description not a string", R"({"files": {"a": {"FileDescription": 7}}})", u"a", 13, std::nullopt},
        RecordCase{"another entry broken",
                   R"({"files": {"a": {"FileDescription": "A"}, "b": {"FileDescription": null}}})", u"a", 13,
                   std::nullopt}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_': "letter case ignored" becomes letter_case_ignored.
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The size alone decides: padding with spaces keeps the JSON valid, yet one byte past
// kMaxDocumentBytes turns 0 into 13.
TEST(VersionRecordLimitTest, ADocumentOverTheLimitIsRefusedUnread) {
  std::string document = R"({"files": {"a": {"FileDescription": "A"}}})";
  // Pads to exactly kMaxDocumentBytes, which must be at least the base document's length for this
  // count to hold.
  document.append(grisholm::kMaxDocumentBytes - document.size(), ' ');
  EXPECT_EQ(grisholm::FindVersionRecord(Bytes(document), u"a").result, 0u);
  document.push_back(' ');
  EXPECT_EQ(grisholm::FindVersionRecord(Bytes(document), u"a").result, 13u);
}

// The library beside the product, as the product loads it, reading what the agent wrote.
class GrisholmLibraryTest : public ::testing::Test {
 protected:
  // Loads the library from the build's output folder through the product's loader and returns an
  // empty string whenever it finds no description.
  std::u16string Description(const std::u16string& path) { return common::FileDescription(test::BuiltFile(""), path); }

  // The agent's FileVersions keeps the document the library reads; versions().path() is where that
  // document lies on disk.
  agent::Agent agent_{agent::Mode::kManual};
  agent::FileVersions& versions() { return agent_.host_environment().file_versions(); }
};

TEST_F(GrisholmLibraryTest, TheDescriptionTheAgentSetIsReadUntilItIsRemoved) {
  versions().SetDescription(u"C:\\Apps\\Editor.exe", u"Text Editor");
  // An entry without a description reads the same as no entry: empty.
  versions().SetDescription(u"C:\\Apps\\bare.exe", std::nullopt);
  EXPECT_EQ(Description(u"C:\\Apps\\Editor.exe"), u"Text Editor");
  // The library matches paths ignoring letter case, like the reader tested above.
  EXPECT_EQ(Description(u"C:\\APPS\\editor.exe"), u"Text Editor");
  EXPECT_EQ(Description(u"C:\\Apps\\bare.exe"), u"");
  EXPECT_EQ(Description(u"C:\\Apps\\other.exe"), u"");
  // Remove takes the entry out of the document, so the next read misses.
  versions().Remove(u"C:\\Apps\\Editor.exe");
  EXPECT_EQ(Description(u"C:\\Apps\\Editor.exe"), u"");
}

TEST_F(GrisholmLibraryTest, AMissingLibraryOrABrokenDocumentGivesNoDescription) {
  versions().SetDescription(u"C:\\Apps\\Editor.exe", u"Text Editor");
  // An empty folder holds no library to load, which gives an empty description rather than a
  // failure.
  const test::TempFolder empty;
  EXPECT_EQ(common::FileDescription(empty.path().u16string() + platform::kPathSeparator, u"C:\\Apps\\Editor.exe"), u"");
  { std::ofstream(versions().path(), std::ios::binary | std::ios::trunc) << "{\"files\": 1"; }
  EXPECT_EQ(Description(u"C:\\Apps\\Editor.exe"), u"");
}

}  // namespace
