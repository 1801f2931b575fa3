#pragma once
// The suite's logging library as the simulator sets it up: loaded from the simulator's own folder
// (so that the product finds it loaded), pointed at a file in a fresh temporary folder, and asked to
// hand every line it writes to the timeline as it is written.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/library.h"

namespace agent {

class Timeline;

class ProductLog {
 public:
  // Null when "lethrin.dll" (lethrin.so on Linux) is not in `folder` or does not accept the settings. Lines reach
  // `timeline` as "log" entries until the ProductLog goes.
  static std::unique_ptr<ProductLog> Start(const std::u16string& folder, Timeline& timeline);
  ~ProductLog();
  ProductLog(const ProductLog&) = delete;
  ProductLog& operator=(const ProductLog&) = delete;

 private:
  ProductLog(platform::Library library, std::filesystem::path folder);

  platform::Library library_;
  std::filesystem::path folder_;
};

}  // namespace agent
