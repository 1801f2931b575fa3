#pragma once
// Files of the build's output folder: the product, the suite's stand-ins and the string modules.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "agent/text.h"
#include "platform/resource_module.h"

namespace test {

inline std::u16string BuiltFile(const char* file_name) {
  const char* folder = std::getenv("BRENWICK_BIN_DIR");
  return agent::FromUtf8(std::string(folder != nullptr ? folder : ".") + "/" + file_name);
}

// Product string `id` as the English string module holds it.
inline std::u16string EnglishText(uint32_t id) {
  uint32_t error = 0;
  static const platform::ResourceModule module =
      platform::ResourceModule::Load(BuiltFile("lang/en-us/brenwick.txtui"), 0, &error);
  EXPECT_TRUE(module) << "the English string module is missing";
  return module.String(id).value_or(u"");
}

}  // namespace test
