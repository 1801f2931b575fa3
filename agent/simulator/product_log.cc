#include "agent/simulator/product_log.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "common/log_abi.h"
#include "platform/text.h"

namespace agent {
namespace {

constexpr const char* kLogFileName = "brenwick.log";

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

}  // namespace

std::unique_ptr<ProductLog> ProductLog::Start(const std::u16string& folder) {
  platform::Library library = platform::Library::Load(folder + u"lethrin.so");
  if (!library) return nullptr;
  const auto set_path = library.Function<logging::LogSetPathFn>("LogSetPath");
  const auto enable = library.Function<logging::LogEnableFn>("LogEnable");
  const auto set_level = library.Function<logging::LogSetLevelFn>("LogSetLevel");
  if (set_path == nullptr || enable == nullptr || set_level == nullptr) return nullptr;
  std::filesystem::path temporary = NewTemporaryFolder();
  if (temporary.empty()) return nullptr;
  const std::u16string file = platform::Utf8ToUtf16((temporary / kLogFileName).string());
  if (set_path(file.c_str()) != 0 || enable(1) != 0 || set_level(logging::kLevelDebug) != 0) {
    std::filesystem::remove_all(temporary);
    return nullptr;
  }
  return std::unique_ptr<ProductLog>(new ProductLog(std::move(library), std::move(temporary)));
}

ProductLog::ProductLog(platform::Library library, std::filesystem::path folder)
    : library_(std::move(library)), folder_(std::move(folder)) {}

ProductLog::~ProductLog() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<ProductLogLine> ProductLog::Lines() const {
  std::vector<ProductLogLine> lines;
  std::ifstream file(folder_ / kLogFileName);
  std::string text;
  while (std::getline(file, text)) {
    ProductLogLine line;
    if (ParseProductLogLine(text, &line)) lines.push_back(std::move(line));
  }
  return lines;
}

bool ParseProductLogLine(const std::string& line, ProductLogLine* out) {
  // time \t level \t thread \t function \t depth \t indented text
  std::vector<std::string> fields;
  size_t start = 0;
  for (int i = 0; i < 5; ++i) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string::npos) return false;
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  CivilTime& t = out->local_time;
  char separator = 0;
  if (std::sscanf(fields[0].c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d.%3d", &t.year, &t.month, &t.day, &separator, &t.hour,
                  &t.minute, &t.second, &out->millisecond) != 8 ||
      separator != 'T') {
    return false;
  }
  out->level = fields[1];
  out->function = fields[3];
  out->text = line.substr(start);
  return true;
}

}  // namespace agent
