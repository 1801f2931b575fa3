/*
 * Offers all three HostileFile kinds on POSIX and makes each with one filesystem or POSIX call.
 */
#include "support/hostile_files.h"

#include <sys/stat.h>

namespace test {

std::vector<HostileFile> HostileFileKinds() {
  return {HostileFile::kFolder, HostileFile::kFifo, HostileFile::kLinkToEndlessDevice};
}

void MakeHostileFile(HostileFile kind, const std::filesystem::path& path) {
  switch (kind) {
    case HostileFile::kFolder: std::filesystem::create_directory(path); break;
    // Mode 0600 is owner-only; with no writer, a blocking open for reading waits.
    case HostileFile::kFifo: mkfifo(path.c_str(), 0600); break;
    case HostileFile::kLinkToEndlessDevice: std::filesystem::create_symlink("/dev/zero", path); break;
  }
}

}  // namespace test
