#pragma once
// The registry tests' fixture: a store of its own for every test, chosen through the host's hook,
// which the including program exports (ENABLE_EXPORTS) as the agent does. Included by one file of
// each program.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/registry.h"
#include "support/temp_folder.h"

namespace test {

inline std::atomic<const char*> g_chosen_registry{nullptr};

}  // namespace test

BRENWICK_EXPORT_C const char* BrenwickRegistryPath() { return test::g_chosen_registry.load(); }

namespace test {

namespace reg = platform::registry;

inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kInvalidData = 13;
inline constexpr uint32_t kRegBinary = 3;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { Choose(path_); }
  void TearDown() override { g_chosen_registry = nullptr; }
  static void Choose(const std::string& path) { g_chosen_registry = path.c_str(); }

  TempFolder folder_;
  const std::string path_ = (folder_ / "registry.db").string();
};

}  // namespace test
