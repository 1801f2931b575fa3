/*
 * Loads the logging library, checks that it exports the four entry points, points its log file
 * into a new temporary folder at debug level and registers OnLine so that each line becomes a
 * timeline entry. Any failing step answers null, removing the folder when it was already made. The
 * destructor unregisters the observer before the library member is released, then deletes the
 * folder.
 */
#include "agent/simulator/product_log.h"

#include <cstdio>
#include <random>

#include "agent/text.h"
#include "agent/timeline.h"
#include "common/log_abi.h"
#include "platform/text.h"

namespace agent {
namespace {

constexpr const char* kLogFileName = "brenwick.log";

// Tries up to 16 random names under the system temporary directory; create_directory answers false
// when the name already exists, so a clash tries another name, and an empty path means every
// attempt clashed.
std::filesystem::path NewTemporaryFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "brenwick-agent-%08x", random());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::create_directory(folder)) return folder;
  }
  return {};
}

// Called by the library for each line, with the Timeline as context; the entry reads "LEVEL
// function: text", and each part is also kept as a field for the JSON output and for the printer's
// level filter.
void OnLine(void* context, const char* level, const char16_t* function, int32_t depth, const char16_t* text) {
  const std::u16string level_name = FromUtf8(level);
  static_cast<Timeline*>(context)->Append(
      TimelineKind::kLog, level_name + u" " + function + u": " + text,
      {std::nullopt,
       {{"level", ToUtf8(level_name)}, {"function", ToUtf8(function)}, {"depth", depth}, {"text", ToUtf8(text)}}});
}

}  // namespace

std::unique_ptr<ProductLog> ProductLog::Start(const std::u16string& folder, Timeline& timeline) {
  platform::Library library = platform::Library::Load(folder + u"lethrin.dll");
  if (!library) return nullptr;
  const auto set_path = library.Function<logging::LogSetPathFn>("LogSetPath");
  const auto enable = library.Function<logging::LogEnableFn>("LogEnable");
  const auto set_level = library.Function<logging::LogSetLevelFn>("LogSetLevel");
  const auto set_observer = library.Function<logging::LogSetLineObserverFn>("LogSetLineObserver");
  if (set_path == nullptr || enable == nullptr || set_level == nullptr || set_observer == nullptr) return nullptr;
  std::filesystem::path temporary = NewTemporaryFolder();
  if (temporary.empty()) return nullptr;
  const std::u16string file = platform::Utf8ToUtf16((temporary / kLogFileName).string());
  if (set_path(file.c_str()) != 0 || enable(1) != 0 || set_level(logging::kLevelDebug) != 0 ||
      set_observer(&OnLine, &timeline) != 0) {
    std::filesystem::remove_all(temporary);
    return nullptr;
  }
  return std::unique_ptr<ProductLog>(new ProductLog(std::move(library), std::move(temporary)));
}

ProductLog::ProductLog(platform::Library library, std::filesystem::path folder)
    : library_(std::move(library)), folder_(std::move(folder)) {}

ProductLog::~ProductLog() {
  if (const auto set_observer = library_.Function<logging::LogSetLineObserverFn>("LogSetLineObserver")) {
    set_observer(nullptr, nullptr);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace agent
