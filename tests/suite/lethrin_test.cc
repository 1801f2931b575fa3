// The logging library stand-in, loaded from the build's output folder and driven through its exported
// entry points, as the product drives it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/log_abi.h"
#include "platform/library.h"
#include "platform/text.h"
#include "support/built_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace logging;

using test::TempFolder;

// One record as ReadLines splits it: five tab-separated fields in this order, then the text; depth
// keeps -1 only until a row is parsed.
struct LogLine {
  std::string time;
  std::string level;
  std::string thread;
  std::string function;
  int depth = -1;
  std::string text;
};

// Reads in binary, so line ends arrive as written; a file that cannot be opened yields an empty
// string and so no lines.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// Every line of `path`, split into its fields; a line that does not have all of them fails the test.
std::vector<LogLine> ReadLines(const fs::path& path) {
  // Example: "2000-01-01T00:00:00.000\tINFO\t1\told\t0\told line" gives time, INFO, thread 1,
  // function old, depth 0 and text "old line"; tabs after the fifth field stay in the text.
  std::vector<LogLine> lines;
  std::istringstream text(ReadFile(path));
  for (std::string row; std::getline(text, row);) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
      const size_t tab = row.find('\t', start);
      if (tab == std::string::npos) break;
      fields.push_back(row.substr(start, tab - start));
      start = tab + 1;
    }
    // EXPECT rather than ASSERT, so a malformed row is reported and skipped while the rest are
    // still read; a depth field that is not a number makes std::stoi throw.
    EXPECT_EQ(fields.size(), 5u) << "malformed line: " << row;
    if (fields.size() != 5) continue;
    lines.push_back({fields[0], fields[1], fields[2], fields[3], std::stoi(fields[4]), row.substr(start)});
  }
  return lines;
}

// The lines the test wrote, without the line each file opens with.
std::vector<LogLine> WrittenLines(const fs::path& path) {
  // The library writes its own line with the function "lethrin" when it opens a file, as the mode
  // test checks; it is dropped so tests compare only their own lines.
  std::vector<LogLine> lines = ReadLines(path);
  std::erase_if(lines, [](const LogLine& line) { return line.function == "lethrin"; });
  return lines;
}

std::vector<std::string> Texts(const std::vector<LogLine>& lines) {
  std::vector<std::string> texts;
  for (const LogLine& line : lines) texts.push_back(line.text);
  return texts;
}

// Every test starts with the library loaded, one user registered by init_, and output going to
// agent.log in a fresh folder.
class LethrinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Load's ASSERTs only return from Load, so this stops SetUp as well when one fails.
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(init_(), 0u);
    ASSERT_EQ(set_path_(LogFile().u16string().c_str()), 0u);
  }

  void TearDown() override {
    // deinit_ stays null when Load failed early; TearDown runs before the members are destroyed,
    // so the library is still loaded here.
    if (deinit_ != nullptr) deinit_();
  }

  void Load() {
    // The Windows file name is passed through test::LibraryFile before it is looked up in the
    // build's output folder.
    library_ = platform::Library::Load(test::BuiltFile(test::LibraryFile(u"lethrin.dll")));
    ASSERT_TRUE(library_) << platform::Library::LastError();
    Resolve(init_, "LogInit");
    Resolve(deinit_, "LogDeinit");
    Resolve(apply_settings_, "LogApplySettings");
    Resolve(set_settings_file_, "LogSetSettingsFile");
    Resolve(enable_, "LogEnable");
    Resolve(set_level_, "LogSetLevel");
    Resolve(set_path_, "LogSetPath");
    Resolve(set_type_, "LogSetType");
    Resolve(set_mode_, "LogSetMode");
    Resolve(set_max_size_, "LogSetMaxSize");
    Resolve(set_depth_, "LogSetDepth");
    Resolve(write_, "LogWrite");
    Resolve(is_enabled_, "LogIsEnabled");
    Resolve(monitor_settings_, "LogMonitorSettings");
    Resolve(uninit_desk_metrics_, "LogUninitDeskMetrics");
    Resolve(track_event_, "LogTrackEvent");
    Resolve(track_event_data_, "LogTrackEventData");
    Resolve(remove_module_, "LogRemoveModule");
    Resolve(get_level_, "LogGetLevel");
  }

  template <class Fn>
  void Resolve(Fn& entry, const char* name) {
    // Resolve returns void so that ASSERT_NE can stop it; each entry is looked up by its exported
    // name as the caller's pointer type.
    entry = library_.Function<Fn>(name);
    ASSERT_NE(entry, nullptr) << name << " is not exported";
  }

  // Collects the extra arguments into a va_list for LogWrite, which takes the level by pointer;
  // this helper always passes null as the third argument.
  uint32_t Write(uint16_t nesting, uint32_t level, const char16_t* function, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const uint32_t result = write_(nesting, &level, nullptr, function, format, args);
    va_end(args);
    return result;
  }

  // The last user leaving makes the library flush, as the product's binding does after every line.
  void Flush() {
    // init_ must follow at once, so the fixture keeps its one user and TearDown's deinit_ stays
    // balanced.
    deinit_();
    ASSERT_EQ(init_(), 0u);
  }

  fs::path LogFile() const { return folder_.path() / "agent.log"; }

  // Declared first so it is destroyed last: the library is unloaded before the folder with its log
  // files is removed.
  TempFolder folder_;
  platform::Library library_;
  LogInitFn init_ = nullptr;
  LogDeinitFn deinit_ = nullptr;
  LogApplySettingsFn apply_settings_ = nullptr;
  LogSetSettingsFileFn set_settings_file_ = nullptr;
  LogEnableFn enable_ = nullptr;
  LogSetLevelFn set_level_ = nullptr;
  LogSetPathFn set_path_ = nullptr;
  LogSetTypeFn set_type_ = nullptr;
  LogSetModeFn set_mode_ = nullptr;
  LogSetMaxSizeFn set_max_size_ = nullptr;
  LogSetDepthFn set_depth_ = nullptr;
  LogWriteFn write_ = nullptr;
  LogIsEnabledFn is_enabled_ = nullptr;
  LogMonitorSettingsFn monitor_settings_ = nullptr;
  LogUninitDeskMetricsFn uninit_desk_metrics_ = nullptr;
  LogTrackEventFn track_event_ = nullptr;
  LogTrackEventDataFn track_event_data_ = nullptr;
  LogRemoveModuleFn remove_module_ = nullptr;
  LogGetLevelFn get_level_ = nullptr;
};

TEST_F(LethrinTest, LineCarriesTimeLevelThreadFunctionDepthAndFormattedText) {
  // In this format %s takes a UTF-16 string and %S a narrow one, %% gives a literal percent sign,
  // and the text comes out as UTF-8.
  ASSERT_EQ(Write(kNestingNone, kLevelWarning, u"CFoo::Bar", u"value %d of %s (%S) %%", 42, u"wïde", "nàrrow"), 0u);
  // Runs on its own thread and is joined before the next write, so the three lines keep their
  // order.
  std::thread other([&] { Write(kNestingNone, kLevelInfo, u"CFoo::Other", u"from another thread"); });
  other.join();
  // Each of \r and \n becomes one space, which is why two spaces separate the words in the file.
  ASSERT_EQ(Write(kNestingNone, kLevelError, u"CFoo::Baz", u"line\r\nbreak"), 0u);
  Flush();

  const std::vector<LogLine> lines = WrittenLines(LogFile());
  ASSERT_EQ(lines.size(), 3u);
  const std::regex iso_time(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})");
  for (const LogLine& line : lines) {
    EXPECT_TRUE(std::regex_match(line.time, iso_time)) << line.time;
    EXPECT_TRUE(std::regex_match(line.thread, std::regex(R"(\d+)"))) << line.thread;
    EXPECT_EQ(line.depth, 0);
  }
  EXPECT_EQ(lines[0].level, "WARNING");
  EXPECT_EQ(lines[0].function, "CFoo::Bar");
  EXPECT_EQ(lines[0].text, "value 42 of wïde (nàrrow) %");
  EXPECT_NE(lines[1].thread, lines[0].thread);
  EXPECT_EQ(lines[2].thread, lines[0].thread);
  // A line break inside the text cannot split the record.
  EXPECT_EQ(lines[2].text, "line  break");
}

// A line is kept when its level is at most the maximum, so kLevelError keeps only ERROR lines and
// 64 keeps all five; level 64 has no name and is written as LEVEL64.
TEST_F(LethrinTest, LevelFilterDropsLinesAboveTheMaximum) {
  struct Case {
    uint32_t max_level;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {kLevelError, {"ERROR"}},
      {kLevelWarning, {"ERROR", "WARNING"}},
      {kLevelInfo, {"ERROR", "WARNING", "INFO"}},
      {kLevelDebug, {"ERROR", "WARNING", "INFO", "DEBUG"}},
      {64, {"ERROR", "WARNING", "INFO", "DEBUG", "LEVEL64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_level);
    // A file per case, flushed before reading, so each case sees only its own lines.
    const fs::path file = folder_.path() / ("max" + std::to_string(c.max_level) + ".log");
    ASSERT_EQ(set_path_(file.u16string().c_str()), 0u);
    ASSERT_EQ(set_level_(c.max_level), 0u);
    EXPECT_EQ(get_level_(), c.max_level);
    for (uint32_t level : {kLevelError, kLevelWarning, kLevelInfo, kLevelDebug, 64u}) {
      // A filtered line is no failure.
      EXPECT_EQ(Write(kNestingNone, level, u"f", u"at %u", level), 0u);
    }
    Flush();
    std::vector<std::string> levels;
    for (const LogLine& line : WrittenLines(file)) levels.push_back(line.level);
    EXPECT_EQ(levels, c.written);
  }
}

// An entering line is written at the current depth and deepens the lines after it; a leaving line
// first goes back one level, and a leave at depth 0 stays at 0; each level indents by two spaces,
// so "<- Inner() [1]" appears as "  <- Inner() [1]".
TEST_F(LethrinTest, NestingIndentsLinesBetweenEntryAndExit) {
  struct Step {
    uint16_t nesting;
    const char16_t* text;
    int depth;
  };
  const Step steps[] = {
      {kNestingEnter, u"-> Outer()", 0}, {kNestingNone, u"in outer", 1},        {kNestingEnter, u"-> Inner()", 1},
      {kNestingNone, u"in inner", 2},    {kNestingLeave, u"<- Inner() [1]", 1}, {kNestingLeave, u"<- Outer() [2]", 0},
      {kNestingNone, u"after", 0},       {kNestingLeave, u"unmatched exit", 0}, {kNestingNone, u"still level", 0},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(Write(step.nesting, kLevelDebug, u"f", u"%s", step.text), 0u);
    // After "-> Inner()" this thread is two levels deep, yet the other thread's line must come out
    // at depth 0, since depth is counted per thread.
    if (step.nesting == kNestingEnter && step.depth == 1) {
      // Another thread's calls nest on their own.
      std::thread other([&] { Write(kNestingNone, kLevelDebug, u"other", u"%s", u"other thread"); });
      other.join();
    }
  }
  Flush();

  std::vector<LogLine> lines = WrittenLines(LogFile());
  // Taken out so the remaining lines match the steps one to one.
  const auto other = std::find_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.function == "other"; });
  ASSERT_NE(other, lines.end());
  EXPECT_EQ(other->depth, 0);
  EXPECT_EQ(other->text, "other thread");
  lines.erase(other);
  ASSERT_EQ(lines.size(), std::size(steps));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].depth, steps[i].depth) << i;
    EXPECT_EQ(lines[i].text, std::string(2 * steps[i].depth, ' ') + platform::Utf16ToUtf8(steps[i].text)) << i;
  }
}

// With a limit of 1, lines past depth 1 are dropped but entries and exits still count: "enter 2",
// "inside 3" and "leave 2" vanish, and "leave 1" comes back at depth 1 with its two-space indent.
TEST_F(LethrinTest, DepthLimitDropsDeeperLines) {
  ASSERT_EQ(set_depth_(1), 0u);
  const std::pair<uint16_t, const char16_t*> steps[] = {
      {kNestingEnter, u"enter 0"}, {kNestingEnter, u"enter 1"}, {kNestingEnter, u"enter 2"},
      {kNestingNone, u"inside 3"}, {kNestingLeave, u"leave 2"}, {kNestingLeave, u"leave 1"},
      {kNestingLeave, u"leave 0"},
  };
  for (const auto& [nesting, text] : steps) ASSERT_EQ(Write(nesting, kLevelDebug, u"f", text), 0u);
  Flush();
  EXPECT_EQ(Texts(WrittenLines(LogFile())), (std::vector<std::string>{"enter 0", "  enter 1", "  leave 1", "leave 0"}));
}

// Each reason for not writing has its own result: no path, a file that cannot be opened, then
// logging switched off.
TEST_F(LethrinTest, NothingIsWrittenWhileDisabledOrWithoutAPath) {
  ASSERT_EQ(set_path_(u""), 0u);
  EXPECT_EQ(is_enabled_(), 0u);
  // With an empty path is_enabled_ reports 0, even though enable_ was never called with 0.
  EXPECT_EQ(Write(kNestingNone, kLevelError, u"f", u"no path"), kLogResultNoPath);

  // A file that cannot be opened: its folder's name is taken by a file.
  WriteFile(folder_.path() / "taken", "");
  // set_path_ accepts the path; the failure shows only when a line is written.
  ASSERT_EQ(set_path_((folder_.path() / "taken" / "agent.log").u16string().c_str()), 0u);
  EXPECT_EQ(Write(kNestingNone, kLevelError, u"f", u"cannot open"), kLogResultCannotOpen);

  ASSERT_EQ(set_path_(LogFile().u16string().c_str()), 0u);
  ASSERT_EQ(enable_(0), 0u);
  EXPECT_EQ(is_enabled_(), 0u);
  EXPECT_EQ(Write(kNestingNone, kLevelError, u"f", u"disabled"), kLogResultDisabled);
  // Switching logging off stops events as well as lines.
  EXPECT_EQ(track_event_(u"c", u"disabled event"), kLogResultDisabled);

  ASSERT_EQ(enable_(1), 0u);
  EXPECT_EQ(is_enabled_(), 1u);
  EXPECT_EQ(Write(kNestingNone, kLevelError, u"f", u"enabled"), 0u);
  Flush();
  EXPECT_EQ(Texts(WrittenLines(LogFile())), std::vector<std::string>{"enabled"});
}

// Settings are kept while no user remains, and each deinit_ writes the lines out; the Info line is
// dropped every cycle because the level stays Warning.
TEST_F(LethrinTest, SettingsOutliveInitDeinitCyclesAndDeinitFlushes) {
  ASSERT_EQ(set_level_(kLevelWarning), 0u);
  deinit_();  // no user left, as between two isolated lines of the product
  for (int cycle = 0; cycle < 3; ++cycle) {
    ASSERT_EQ(init_(), 0u);
    EXPECT_EQ(get_level_(), kLevelWarning);
    EXPECT_EQ(Write(kNestingNone, kLevelWarning, u"f", u"cycle %d", cycle), 0u);
    EXPECT_EQ(Write(kNestingNone, kLevelInfo, u"f", u"dropped %d", cycle), 0u);
    deinit_();
    // Read while the library holds the file open: the line must be there already.
    EXPECT_EQ(WrittenLines(LogFile()).size(), static_cast<size_t>(cycle + 1));
  }
  // Leaves one user again so TearDown's deinit_ is balanced.
  ASSERT_EQ(init_(), 0u);
  EXPECT_EQ(Texts(WrittenLines(LogFile())), (std::vector<std::string>{"cycle 0", "cycle 1", "cycle 2"}));
}

// Unloading resets the level to kLevelDebug and clears the path, while logging is switched on
// again.
TEST_F(LethrinTest, UnloadingForgetsTheSettings) {
  ASSERT_EQ(set_level_(kLevelError), 0u);
  ASSERT_EQ(enable_(0), 0u);
  deinit_();
  library_.Reset();
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(init_(), 0u);
  EXPECT_EQ(get_level_(), kLevelDebug);
  EXPECT_EQ(is_enabled_(), 0u);  // enabled again, but no path chosen
  EXPECT_EQ(Write(kNestingNone, kLevelError, u"f", u"x"), kLogResultNoPath);
}

TEST_F(LethrinTest, ConcurrentWritersProduceWholeLines) {
  constexpr int kThreads = 4;
  constexpr int kLinesPerThread = 300;
  constexpr size_t kPayload = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Thread t uses letter 'A' + t, so the writers use A to D.
      const std::u16string payload(kPayload, static_cast<char16_t>(u'A' + t));
      for (int i = 0; i < kLinesPerThread; ++i) {
        Write(kNestingNone, kLevelInfo, u"writer", u"%s %d", payload.c_str(), i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  Flush();

  std::map<char, std::vector<int>> seen;
  for (const LogLine& line : WrittenLines(LogFile())) {
    ASSERT_GT(line.text.size(), kPayload + 1) << line.text;
    const char letter = line.text[0];
    ASSERT_EQ(line.text.substr(0, kPayload), std::string(kPayload, letter)) << line.text;
    ASSERT_EQ(line.text[kPayload], ' ') << line.text;
    seen[letter].push_back(std::stoi(line.text.substr(kPayload + 1)));
  }
  ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads));
  for (const auto& [letter, numbers] : seen) {
    std::vector<int> expected(kLinesPerThread);
    for (int i = 0; i < kLinesPerThread; ++i) expected[i] = i;
    EXPECT_EQ(numbers, expected) << letter;  // every line once, in each writer's order
  }
}

// A relative path in the settings is taken from the settings file's folder, and its logs folder is
// created; a level of 8 reads back as kLevelWarning.
TEST_F(LethrinTest, SettingsFileChoosesFileLevelAndSwitch) {
  const fs::path settings = folder_.path() / "lethrin.json";
  const fs::path relative_log = folder_.path() / "logs" / "from-settings.log";
  WriteFile(settings, R"({"path": "logs/from-settings.log", "level": 8, "enabled": true, "max_size": 0})");
  ASSERT_EQ(set_settings_file_(settings.u16string().c_str()), 0u);
  EXPECT_EQ(get_level_(), kLevelWarning);
  EXPECT_EQ(is_enabled_(), 1u);
  Write(kNestingNone, kLevelWarning, u"f", u"kept");
  Write(kNestingNone, kLevelInfo, u"f", u"dropped");
  Flush();
  EXPECT_EQ(Texts(WrittenLines(relative_log)), std::vector<std::string>{"kept"});

  // Monitoring re-reads the file when it changed; absent keys keep their values.
  WriteFile(settings, R"({"level": 4})");
  EXPECT_EQ(monitor_settings_(), 0u);
  EXPECT_EQ(get_level_(), kLevelError);
  EXPECT_EQ(is_enabled_(), 1u);

  // Set directly, then applied again from the unchanged file: applying always re-reads.
  ASSERT_EQ(set_level_(kLevelDebug), 0u);
  EXPECT_EQ(monitor_settings_(), 0u);
  EXPECT_EQ(get_level_(), kLevelDebug);
  EXPECT_EQ(apply_settings_(), 0u);
  EXPECT_EQ(get_level_(), kLevelError);

  WriteFile(settings, R"({"enabled": false})");
  EXPECT_EQ(apply_settings_(), 0u);
  EXPECT_EQ(is_enabled_(), 0u);
  EXPECT_EQ(get_level_(), kLevelError);
}

TEST_F(LethrinTest, BadSettingsFilesChangeNothing) {
  const fs::path settings = folder_.path() / "lethrin.json";
  ASSERT_EQ(set_level_(kLevelInfo), 0u);
  // Each is wrong in one way: not JSON, not an object, a level of the wrong type, negative,
  // fractional or above the uint32_t range, or a switch, path or size of the wrong type.
  const char* const invalid[] = {
      "not json",          R"([16])",           R"({"level": "high"})",
      R"({"level": -1})",  R"({"level": 1.5})", R"({"level": 4294967296})",
      R"({"enabled": 1})", R"({"path": 5})",    R"({"level": 4, "max_size": "big"})",
  };
  for (const char* text : invalid) {
    SCOPED_TRACE(text);
    WriteFile(settings, text);
    // Both choosing the file and a later apply are refused, and the level set above survives each.
    EXPECT_EQ(set_settings_file_(settings.u16string().c_str()), kLogResultSettingsInvalid);
    EXPECT_EQ(apply_settings_(), kLogResultSettingsInvalid);
    EXPECT_EQ(get_level_(), kLevelInfo);
  }
  EXPECT_EQ(set_settings_file_((folder_.path() / "missing.json").u16string().c_str()), kLogResultSettingsMissing);
  // Far larger than any settings file, though it starts as valid settings.
  WriteFile(settings, R"({"level": 4})" + std::string(1 << 20, ' '));
  EXPECT_EQ(set_settings_file_(settings.u16string().c_str()), kLogResultSettingsInvalid);
  EXPECT_EQ(set_settings_file_(nullptr), kLogResultInvalidParameter);
  EXPECT_EQ(get_level_(), kLevelInfo);
}

// At 2048 bytes the file rotates, the newest backup being agent.1.log, with at most three backups
// kept; both files stay within the limit.
TEST_F(LethrinTest, MaxSizeRotatesTheFile) {
  constexpr uint32_t kMaxSize = 2048;
  ASSERT_EQ(set_max_size_(kMaxSize), 0u);
  constexpr int kLines = 200;
  for (int i = 0; i < kLines; ++i) Write(kNestingNone, kLevelInfo, u"f", u"line %03d of many %s", i, u"xxxxxxxxxx");
  Flush();

  const fs::path backup = folder_.path() / "agent.1.log";
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_LE(fs::file_size(LogFile()), kMaxSize);
  EXPECT_LE(fs::file_size(backup), kMaxSize);
  EXPECT_FALSE(fs::exists(folder_.path() / "agent.4.log"));  // three backups at most
  // The newest line is in the current file, the one before its first line in the newest backup.
  const std::vector<LogLine> current = WrittenLines(LogFile());
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(current.back().text, "line 199 of many xxxxxxxxxx");
  const std::vector<LogLine> previous = WrittenLines(backup);
  ASSERT_FALSE(previous.empty());
  EXPECT_EQ(std::stoi(previous.back().text.substr(5)) + 1, std::stoi(current.front().text.substr(5)));
}

// The opening line reports type, mode, level, depth and max_size as they stood when the path was
// set; level=32 there is the level this test never changed.
TEST_F(LethrinTest, FileOpensWithItsSettingsAndModeChoosesAppendOrNew) {
  struct Case {
    uint32_t mode;
    bool keeps_old_lines;
  };
  // Mode 0 appends to the existing file, mode 1 starts it anew.
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.mode);
    const fs::path file = folder_.path() / ("mode" + std::to_string(c.mode) + ".log");
    WriteFile(file, "2000-01-01T00:00:00.000\tINFO\t1\told\t0\told line\n");
    // Set before set_path_ so that the opening line shows them.
    ASSERT_EQ(set_type_(7), 0u);
    ASSERT_EQ(set_depth_(5), 0u);
    ASSERT_EQ(set_mode_(c.mode), 0u);
    ASSERT_EQ(set_path_(file.u16string().c_str()), 0u);
    ASSERT_EQ(Write(kNestingNone, kLevelInfo, u"f", u"new line"), 0u);
    Flush();

    std::vector<std::string> expected = {
        "log opened: type=7 mode=" + std::to_string(c.mode) + " level=32 depth=5 max_size=0", "new line"};
    if (c.keeps_old_lines) expected.insert(expected.begin(), "old line");
    // ReadLines keeps the library's own opening line, which sits just before the test's line.
    const std::vector<LogLine> lines = ReadLines(file);
    EXPECT_EQ(Texts(lines), expected);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].function, "lethrin");
  }
}

// Events are EVENT lines with the category as function and bypass the level filter; extra data
// follows the event after ": ", removing a module writes nothing, and a null event is refused.
TEST_F(LethrinTest, EventsAreLinesOfTheirOwnAndModuleRemovalWritesNothing) {
  ASSERT_EQ(track_event_(u"Popups", u"shown"), 0u);
  ASSERT_EQ(track_event_data_(u"Popups", u"clicked", u"button=2"), 0u);
  // Takes a narrow string, unlike the other entry points used here.
  remove_module_("logging::CLogDLL::~CLogDLL");
  // Events are written whatever the level.
  ASSERT_EQ(set_level_(kLevelError), 0u);
  ASSERT_EQ(track_event_(u"Popups", u"closed"), 0u);
  EXPECT_EQ(track_event_(u"Popups", nullptr), kLogResultInvalidParameter);
  uninit_desk_metrics_();

  const std::vector<LogLine> lines = WrittenLines(LogFile());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, "EVENT");
  EXPECT_EQ(lines[0].function, "Popups");
  EXPECT_EQ(lines[0].text, "shown");
  EXPECT_EQ(lines[1].text, "clicked: button=2");
  EXPECT_EQ(lines[2].text, "closed");
}

}  // namespace
