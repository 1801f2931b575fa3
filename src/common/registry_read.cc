/*
 * Wraps the platform registry reads so that each answers a plain value and reports its status
 * through a std::error_code, turning a nonzero platform code into a windows-category error.
 */
#include "common/registry_read.h"

#include "common/win_error.h"
#include "host/errors.h"

namespace common {
namespace {

// Reports `result` through `error` and answers `value` on success, `fallback` otherwise.
template <class T>
T Outcome(uint32_t result, T value, T fallback, std::error_code& error) {
  // On failure, whatever the platform wrote into the text or number is dropped and the fallback
  // answered instead.
  if (result != winerr::kSuccess) {
    error = winapi::make_win_error_code(result);
    return fallback;
  }
  // Cleared explicitly so that an error_code reused across reads does not keep an earlier failure.
  error.clear();
  return value;
}

}  // namespace

std::u16string RegistryReadString(platform::registry::Hive key, std::u16string_view sub_key,
                                  std::u16string_view value_name, std::error_code& error,
                                  platform::registry::View view) {
  std::u16string text;
  const uint32_t result = platform::registry::ReadString(key, sub_key, value_name, &text, view);
  return Outcome(result, std::move(text), std::u16string(), error);
}

uint32_t RegistryReadDword(platform::registry::Hive key, std::u16string_view sub_key, std::u16string_view value_name,
                           std::error_code& error, platform::registry::View view) {
  uint32_t number = 0;
  const uint32_t result = platform::registry::ReadDword(key, sub_key, value_name, &number, view);
  return Outcome(result, number, 0u, error);
}

}  // namespace common
