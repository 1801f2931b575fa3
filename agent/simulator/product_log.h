#pragma once
// The suite's logging library as the simulator sets it up: loaded from the simulator's own folder
// (so that the product finds it loaded), pointed at a file in a fresh temporary folder, and read
// back after the run.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "agent/clock.h"
#include "platform/library.h"

namespace agent {

struct ProductLogLine {
  CivilTime local_time;
  int millisecond = 0;
  std::string level;
  std::string function;
  std::string text;  // indented by nesting depth
};

class ProductLog {
 public:
  // Null when "lethrin.so" is not in `folder` or does not accept the settings.
  static std::unique_ptr<ProductLog> Start(const std::u16string& folder);
  ~ProductLog();
  ProductLog(const ProductLog&) = delete;
  ProductLog& operator=(const ProductLog&) = delete;

  // Every well-formed line written so far.
  std::vector<ProductLogLine> Lines() const;

 private:
  ProductLog(platform::Library library, std::filesystem::path folder);

  platform::Library library_;
  std::filesystem::path folder_;
};

// Parses one line of the logging library's file; false when it is not one.
bool ParseProductLogLine(const std::string& line, ProductLogLine* out);

}  // namespace agent
