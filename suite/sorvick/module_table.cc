/*
 * Reads the module table from the JSON file named by the environment variable and accepts only the
 * documented shape. A missing variable or file gives the default table, which has init_result 0
 * and no modules. Any other read failure, a parse failure, a wrong type or an out-of-range number
 * gives Unreadable's empty table with invalid data.
 */
#include "module_table.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "host/errors.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/text.h"

namespace sorvick {
namespace {

constexpr const char* kVariable = "BRENWICK_PRODUCT_AGENT";
// 1 << 20 is 1048576 bytes, the limit handed to ReadRegularFile.
constexpr size_t kMaxFileBytes = 1 << 20;

ModuleTable Unreadable() { return {winerr::kInvalidData, {}}; }

}  // namespace

ModuleTable ReadModuleTable() {
  const auto path = platform::GetEnvironmentVariable(kVariable);
  if (!path || path->empty()) return {};
  std::vector<uint8_t> bytes;
  const uint32_t read = platform::ReadRegularFile(platform::Utf8ToUtf16(*path), kMaxFileBytes, &bytes);
  if (read == winerr::kFileNotFound || read == winerr::kPathNotFound) return {};
  if (read != winerr::kSuccess) return Unreadable();
  // With exceptions off, bad text yields a discarded value instead of throwing, and is_object then
  // rejects it.
  const auto document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!document.is_object()) return Unreadable();
  ModuleTable table;
  if (const auto it = document.find("init_result"); it != document.end()) {
    // Checking the 64-bit value first keeps get<uint32_t> from truncating, so 4294967296 is
    // refused rather than read as 0.
    if (!it->is_number_unsigned() || it->get<uint64_t>() > UINT32_MAX) return Unreadable();
    table.init_result = it->get<uint32_t>();
  }
  const auto modules = document.find("modules");
  // With no modules key, the table holds only init_result.
  if (modules == document.end()) return table;
  if (!modules->is_object()) return Unreadable();
  for (const auto& [id, fields] : modules->items()) {
    if (!fields.is_object()) return Unreadable();
    ModuleRecord record;
    if (const auto status = fields.find("status"); status != fields.end()) {
      // The range check refuses values such as -2147483649 before the narrowing get<int32_t>.
      if (!status->is_number_integer() || status->get<int64_t>() < INT32_MIN || status->get<int64_t>() > INT32_MAX) {
        return Unreadable();
      }
      record.status = status->get<int32_t>();
    }
    if (const auto path_field = fields.find("controller_app_path"); path_field != fields.end()) {
      if (!path_field->is_string()) return Unreadable();
      record.controller_app_path = platform::Utf8ToUtf16(path_field->get<std::string>());
    }
    table.modules.insert_or_assign(platform::Utf8ToUtf16(id), std::move(record));
  }
  return table;
}

}  // namespace sorvick
