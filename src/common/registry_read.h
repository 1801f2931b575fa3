#pragma once
// Reading registry values into standard types, failures reported as windows-category error codes.

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/registry.h"

namespace common {

// The text of the REG_SZ value `value_name` of `sub_key`, without its terminating zero (a value stored
// without one keeps its last character; a value holding only the terminator gives ""). On failure
// (2 missing, 13 not REG_SZ, storage errors) `error` is set and "" answered; cleared on success.
std::u16string RegistryReadString(platform::registry::Hive key, std::u16string_view sub_key,
                                  std::u16string_view value_name, std::error_code& error,
                                  platform::registry::View view = platform::registry::View::kDefault);

// The REG_DWORD value `value_name` of `sub_key`. On failure (2 missing, 13 not a 4-byte REG_DWORD,
// storage errors) `error` is set and 0 answered; cleared on success.
uint32_t RegistryReadDword(platform::registry::Hive key, std::u16string_view sub_key, std::u16string_view value_name,
                           std::error_code& error, platform::registry::View view = platform::registry::View::kDefault);

}  // namespace common
