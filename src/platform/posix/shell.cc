/*
 * Shell-style helpers: a file's display name, opening a folder with the desktop opener, and
 * starting a program with a Windows-style command line.
 */
#include "platform/shell.h"

#include <sys/stat.h>

#include <thread>

#include "platform/process.h"
#include "platform/text.h"

namespace platform {

std::optional<std::u16string> ShellDisplayName(const std::u16string& path) {
  struct stat status {};
  // An empty path or one that stat cannot reach has no display name.
  if (path.empty() || stat(Utf16ToUtf8(path).c_str(), &status) != 0) return std::nullopt;
  const size_t slash = path.find_last_of(u'/');
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return std::nullopt;  // a folder named with a trailing slash
  return name;
}

uint32_t OpenFolderInShell(std::u16string_view folder) {
  uint32_t result = 0;
  // The calling thread waits here for ShellOpen, and the result comes back through the captured
  // variable.
  std::thread opener([&] { result = ShellOpen(folder); });
  opener.join();
  return result;
}

uint32_t ShellRunProgram(const std::u16string& program, const std::u16string& parameters) {
  // A program path with a blank is quoted so the first argument stays whole. For example, "/opt/my
  // app/x" with "-v" gives "\"/opt/my app/x\" -v".
  const bool blank = program.find_first_of(u" \t") != std::u16string::npos;
  const std::u16string name = blank ? u'"' + program + u'"' : program;
  return StartProcess(program, parameters.empty() ? name : name + u' ' + parameters);
}

}  // namespace platform
