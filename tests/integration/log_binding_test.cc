// The product's binding to the logging library, as the library sees it: a recording library named
// as the logging library ("lethrin.dll") beside a copy of the product (or loaded by the host itself)
// tells which entry points were called, in order. This program lives in a folder of its own, away from the logging
// library stand-in, so that the only logging library in the process is the recording one.

#include "common/log_binding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agent/agent.h"
#include "agent/components/fyr_statistics_fake.h"
#include "agent/text.h"
#include "platform/library.h"
#include "support/built_files.h"
#include "support/temp_folder.h"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

using TakeCallsFn = size_t (*)(char* out, size_t capacity);

// Where the build put the recording library.
std::filesystem::path RecordingLibrary() {
  const std::filesystem::path bin = agent::ToUtf8(test::BuiltFile(""));
  return (bin / ".." / "recording-logging" / test::LibraryFile(u"lethrin.dll")).lexically_normal();
}

class LogBindingTest : public ::testing::Test {
 protected:
  explicit LogBindingTest(agent::Mode mode = agent::Mode::kManual) : agent_(mode) {}

  // A copy of the product with its strings and product-information library in the test's folder;
  // the recording library beside it when asked.
  void CopyProduct(bool with_library) {
    const std::filesystem::path built = agent::ToUtf8(test::BuiltFile(""));
    for (const char16_t* library : {u"brenwick.dll", u"tiberon.dll"}) {
      const std::string file = test::LibraryFile(library);
      std::filesystem::copy(built / file, folder_ / file);
    }
    std::filesystem::copy(built / "lang", folder_ / "lang", std::filesystem::copy_options::recursive);
    if (with_library) InstallLibraryBeside();
  }
  void InstallLibraryBeside() {
    std::filesystem::copy(RecordingLibrary(), folder_ / test::LibraryFile(u"lethrin.dll"));
  }

  void StartProduct() {
    product_.emplace(agent_.LoadProduct(agent::FromUtf8((folder_ / test::LibraryFile(u"brenwick.dll")).string())));
    ASSERT_TRUE(*product_) << agent::ToUtf8(product_->load_error());
    ASSERT_EQ(product_->Init(), 0u);
    ASSERT_EQ(product_->Start(), 0u);
    agent_.RunUntilIdle();
  }
  void StopProduct() {
    product_->Stop();
    product_->UnInit();
    product_->Release();
    product_.reset();  // the library's last holder but the agent's
    EXPECT_TRUE(agent_.Shutdown().clean());
  }

  void Detection() {
    agent_.fake<agent::FyrStatisticsFake>().RaiseStatistics(1, 1, u"evil.exe");
    agent_.RunUntilIdle();
  }

  // The calls the recording library loaded from `path` saw since last asked; none when it is not
  // loaded.
  static std::vector<std::string> TakeCalls(const std::filesystem::path& path) {
    if (!LoggingLibraryLoaded()) return {};
    const platform::Library library = platform::Library::Load(agent::FromUtf8(path.string()));
    const auto take = library.Function<TakeCallsFn>("RecordingTakeCalls");
    if (take == nullptr) return {};
    std::string text(take(nullptr, 0), '\0');
    text.resize(take(text.data(), text.size()) - 1);
    std::vector<std::string> calls;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    return calls;
  }
  static bool LoggingLibraryLoaded() { return static_cast<bool>(platform::Library::IfLoaded(u"lethrin.dll")); }

  agent::Agent agent_;
  test::TempFolder folder_;
  std::optional<agent::Product> product_;
};

// Checks that uses never overlap the library's set-up and end: every write comes between an "Init"
// and the "Deinit", "UninitDeskMetrics", "RemoveModule" that end it. Answers the writes of each use.
std::vector<int> WritesPerUse(const std::vector<std::string>& calls) {
  std::vector<int> writes;
  size_t i = 0;
  while (i < calls.size()) {
    EXPECT_EQ(calls[i], "Init") << "call " << i;
    if (calls[i++] != "Init") return writes;
    int count = 0;
    while (i < calls.size() && calls[i].rfind("Write ", 0) == 0) ++count, ++i;
    writes.push_back(count);
    for (const char* end : {"Deinit", "UninitDeskMetrics", "RemoveModule logging::CLogDLL::~CLogDLL"}) {
      EXPECT_TRUE(i < calls.size() && calls[i] == end) << "call " << i << " should be " << end;
      if (i >= calls.size() || calls[i] != end) return writes;
      ++i;
    }
  }
  return writes;
}

TEST_F(LogBindingTest, EachIsolatedLineSetsTheLibraryUpAndEndsItInTheDescribedOrder) {
  CopyProduct(/*with_library=*/true);
  StartProduct();
  const std::vector<std::string> calls = TakeCalls(folder_ / test::LibraryFile(u"lethrin.dll"));
  ASSERT_THAT(calls, Contains("Write CBrenwick::Init"));
  for (int writes : WritesPerUse(calls)) EXPECT_EQ(writes, 1) << "on one thread every line stands alone";
  StopProduct();
}

TEST_F(LogBindingTest, TheLibraryStaysBoundWhileTheProductIsLoadedAndLeavesWithIt) {
  CopyProduct(/*with_library=*/true);
  StartProduct();
  Detection();
  EXPECT_TRUE(LoggingLibraryLoaded()) << "kept between lines";
  EXPECT_THAT(TakeCalls(folder_ / test::LibraryFile(u"lethrin.dll")),
              Contains("Write CVyxNotifier::OnNewFyrStatistics"));
  StopProduct();
  EXPECT_FALSE(LoggingLibraryLoaded()) << "given back when the product unloads";
}

TEST_F(LogBindingTest, AnAbsentLibraryIsFoundAtTheFirstLineAfterTheHostLoadsIt) {
  CopyProduct(/*with_library=*/false);
  StartProduct();
  Detection();
  ASSERT_FALSE(LoggingLibraryLoaded());
  {
    const platform::Library host = platform::Library::Load(agent::FromUtf8(RecordingLibrary().string()));
    ASSERT_TRUE(host);
    Detection();
    EXPECT_THAT(TakeCalls(RecordingLibrary()), Contains("Write CVyxNotifier::OnNewFyrStatistics"));
    StopProduct();
  }
}

TEST_F(LogBindingTest, AnAbsentLibraryInstalledBesideTheModuleIsFoundOnceTheRecheckTimeHasPassed) {
  CopyProduct(/*with_library=*/false);
  StartProduct();
  Detection();  // the absence is noted after everything the start loaded
  InstallLibraryBeside();
  Detection();
  EXPECT_FALSE(LoggingLibraryLoaded()) << "not searched for again at once";
  agent_.AdvanceBy(static_cast<int64_t>(logging::kAbsentRecheckMs));
  Detection();
  EXPECT_THAT(TakeCalls(folder_ / test::LibraryFile(u"lethrin.dll")),
              Contains("Write CVyxNotifier::OnNewFyrStatistics"));
  StopProduct();
}

class ConcurrentLogBindingTest : public LogBindingTest {
 protected:
  ConcurrentLogBindingTest() : LogBindingTest(agent::Mode::kRealTime) {}
};

TEST_F(ConcurrentLogBindingTest, LinesFromManyThreadsNeverOverlapTheLibrarysSetUpAndEnd) {
  CopyProduct(/*with_library=*/true);
  StartProduct();
  TakeCalls(folder_ / test::LibraryFile(u"lethrin.dll"));
  std::vector<std::thread> components;
  for (int thread = 0; thread < 4; ++thread) {
    components.emplace_back([this, thread] {
      for (int i = 0; i < 200; ++i) agent_.fake<agent::FyrStatisticsFake>().RaiseStatistics(thread * 1000 + i, 2, u"");
    });
  }
  for (auto& component : components) component.join();
  agent_.RunUntilIdle();
  const std::vector<std::string> calls = TakeCalls(folder_ / test::LibraryFile(u"lethrin.dll"));
  int writes = 0;
  for (int in_use : WritesPerUse(calls)) writes += in_use;
  EXPECT_EQ(writes, 4 * 200 * 4) << "two traced calls of two lines each per detection";
  StopProduct();
}

}  // namespace
