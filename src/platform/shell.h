#pragma once
// What the desktop's shell tells and does for files and folders.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The name the desktop shows for the file at `path`; nothing when the shell cannot give one (no such
// file). On Linux the file's own name.
std::optional<std::u16string> ShellDisplayName(const std::u16string& path);

// Opens `folder` in the desktop's file browser (ShellOpen) from a thread of its own that sets up
// what the shell needs there (COM on Windows), and returns once that thread has ended: callers may
// be on threads whose own set-up the shell must not touch. ShellOpen's result.
uint32_t OpenFolderInShell(std::u16string_view folder);

// Runs the program at `program` with `parameters` (its command line after its own name) as the
// desktop's shell opens a program: ShellExecuteEx "open" with a normal window on Windows, a plain start
// elsewhere. Reported to the process-start hook (platform/process.h) as a StartProcess of `program`
// with its quoted path and the parameters. 0, or the Windows error number and nothing runs.
uint32_t ShellRunProgram(const std::u16string& program, const std::u16string& parameters);

}  // namespace platform
