#pragma once
// Writes a string module of the test's own, for translations the build's tables do not hold: the
// platform's kind of module (a resource-only library on Windows, a bundle file elsewhere) holding
// exactly `strings`.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace test {

void WriteStringModule(const std::filesystem::path& path, const std::map<uint32_t, std::u16string>& strings);

}  // namespace test
