#pragma once
// Files of the build's output folder: the product, the suite's stand-ins and the string modules.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "agent/text.h"
#include "platform/library.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/resource_module.h"

namespace test {

// `path` written with "/" between its parts, with the platform's separator instead.
inline std::u16string NativePath(std::u16string path) {
  for (char16_t& c : path) c = c == u'/' ? platform::kPathSeparator : c;
  return path;
}

// `file_name` ("lang/en-us/brenwick.txtui") in the build's output folder, with the platform's separators.
inline std::u16string BuiltFile(const std::string& file_name) {
  const char* folder = std::getenv("BRENWICK_BIN_DIR");
  return NativePath(agent::FromUtf8(std::string(folder != nullptr ? folder : ".") + "/" + file_name));
}

// The file name the platform gives the library the product names `windows_name` ("lethrin.dll").
inline std::string LibraryFile(const char16_t* windows_name) {
  return agent::ToUtf8(platform::PlatformLibraryName(windows_name));
}

// The file name the platform gives the program the product names `windows_name` ("halvorn.exe").
inline std::string ProgramFile(const char16_t* windows_name) {
  return agent::ToUtf8(platform::PlatformExecutableName(windows_name));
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
