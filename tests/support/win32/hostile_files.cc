/*
 * Offers a single hostile kind on Windows, a folder made at the path; asking for any other kind
 * throws invalid_argument.
 */
#include "support/hostile_files.h"

#include <stdexcept>

namespace test {

std::vector<HostileFile> HostileFileKinds() { return {HostileFile::kFolder}; }

void MakeHostileFile(HostileFile kind, const std::filesystem::path& path) {
  if (kind != HostileFile::kFolder) throw std::invalid_argument("not a kind of file Windows has");
  std::filesystem::create_directory(path);
}

}  // namespace test
