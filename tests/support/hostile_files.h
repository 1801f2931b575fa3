#pragma once
// Files a careless or hostile neighbour may leave where the product reads: a folder, a FIFO nobody
// writes to, a link to an endless device, a file far larger than any real one.

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace test {

enum class HostileFile { kFolder, kFifo, kLinkToEndlessDevice };

inline const char* HostileFileName(HostileFile kind) {
  switch (kind) {
    case HostileFile::kFolder: return "Folder";
    case HostileFile::kFifo: return "Fifo";
    case HostileFile::kLinkToEndlessDevice: return "LinkToEndlessDevice";
  }
  return "?";
}

// Makes `kind` at `path` (its folder must exist).
inline void MakeHostileFile(HostileFile kind, const std::filesystem::path& path) {
  switch (kind) {
    case HostileFile::kFolder: std::filesystem::create_directory(path); break;
    case HostileFile::kFifo: mkfifo(path.c_str(), 0600); break;
    case HostileFile::kLinkToEndlessDevice: std::filesystem::create_symlink("/dev/zero", path); break;
  }
}

}  // namespace test
