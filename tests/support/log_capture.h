#pragma once
// Captures what the product logs: loads the logging library stand-in from the build's output folder
// (so that the product binds the same instance), points it at a file of the test's own and reads the
// lines back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_abi.h"
#include "platform/library.h"
#include "platform/text.h"
#include "support/built_files.h"
#include "support/temp_folder.h"

namespace test {

struct LogLine {
  std::string level;     // "ERROR", "WARNING", "INFO", "DEBUG"
  std::string function;
  int depth = 0;
  std::string text;      // without the nesting indentation
};

class LogCapture {
 public:
  LogCapture() {
    if (std::getenv("BRENWICK_BIN_DIR") == nullptr) {
      ADD_FAILURE() << "BRENWICK_BIN_DIR names the folder of the built libraries";
      return;
    }
    library_ = platform::Library::Load(BuiltFile(LibraryFile(u"lethrin.dll")));
    if (!library_) {
      ADD_FAILURE() << "cannot load the logging library: " << platform::Library::LastError();
      return;
    }
    path_ = (folder_.path() / "product.log").string();
    library_.Function<logging::LogSetPathFn>("LogSetPath")(platform::Utf8ToUtf16(path_).c_str());
    library_.Function<logging::LogEnableFn>("LogEnable")(1);
    library_.Function<logging::LogSetLevelFn>("LogSetLevel")(logging::kLevelDebug);
  }
  ~LogCapture() {
    if (library_) library_.Function<logging::LogSetPathFn>("LogSetPath")(u"");
  }

  // Every line written so far (the library flushes whenever the product's last binding ends).
  std::vector<LogLine> Lines() const {
    std::vector<LogLine> lines;
    std::ifstream file(path_);
    for (std::string row; std::getline(file, row);) {
      std::vector<std::string> fields;
      std::istringstream parts(row);
      for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
      if (fields.size() < 6 || fields[3] == "lethrin") continue;  // the library's own opening line
      std::string text = fields[5];
      for (size_t i = 6; i < fields.size(); ++i) text += "\t" + fields[i];
      text.erase(0, text.find_first_not_of(' '));
      lines.push_back({fields[1], fields[3], std::stoi(fields[4]), text});
    }
    return lines;
  }

  // Whether some line of `function` has exactly `text`.
  bool Has(const std::string& function, const std::string& text) const {
    for (const auto& line : Lines()) {
      if (line.function == function && line.text == text) return true;
    }
    return false;
  }

 private:
  TempFolder folder_;
  platform::Library library_;
  std::string path_;
};

}  // namespace test
