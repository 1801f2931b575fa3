#pragma once
// Files a careless or hostile neighbour may leave where the product reads: a folder, a FIFO nobody
// writes to, a link to an endless device, a file far larger than any real one.

#include <filesystem>
#include <vector>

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

// The kinds this platform can make (Windows has no FIFO in its file system, and a link to a device
// needs privileges).
std::vector<HostileFile> HostileFileKinds();

// Makes `kind` at `path` (its folder must exist).
void MakeHostileFile(HostileFile kind, const std::filesystem::path& path);

}  // namespace test
