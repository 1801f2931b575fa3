#pragma once
// What the suite's product agent knows of the suite's modules, as the product-agent data-provider
// library (suite/sorvick, "sorvick.dll") reads it: kept here and written whole to that library's file
// on every change, so that the product's next client sees it when it is initialised. Starts with no
// module known and an init that succeeds. Thread-safe.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/mutex.h"

namespace agent {

class ProductAgentData {
 public:
  // The file the library reads (named by kProductAgentVariable while the agent runs).
  explicit ProductAgentData(std::filesystem::path path);
  ProductAgentData(const ProductAgentData&) = delete;
  ProductAgentData& operator=(const ProductAgentData&) = delete;

  // Module `id` with `status` (0 installed) and its controller application's path (none: the agent
  // does not know it).
  void SetModule(const std::u16string& id, int32_t status, const std::optional<std::u16string>& controller_app_path)
      EXCLUDES(mutex_);
  // Module `id` becomes unknown to the agent.
  void RemoveModule(const std::u16string& id) EXCLUDES(mutex_);
  // What the client's init answers (0 succeeds).
  void SetInitResult(uint32_t result) EXCLUDES(mutex_);

  const std::filesystem::path& path() const { return path_; }

 private:
  struct Module {
    int32_t status = 0;
    std::optional<std::u16string> controller_app_path;
  };
  void Write() const REQUIRES(mutex_);

  const std::filesystem::path path_;
  mutable common::Mutex mutex_;
  uint32_t init_result_ GUARDED_BY(mutex_) = 0;
  std::map<std::u16string, Module> modules_ GUARDED_BY(mutex_);
};

// The environment variable that names the file to the library.
inline constexpr const char* kProductAgentVariable = "BRENWICK_PRODUCT_AGENT";

}  // namespace agent
