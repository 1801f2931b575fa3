#pragma once
// Process creation with the product's Windows-style command lines, and shell "open".
//
// A command line is one string; the program receives it split into arguments by the rules of the
// Windows C runtime (SplitCommandLine), so that a command line means the same on every platform.
// Programs are named by their Windows file names ("halvorn.exe"); the platform maps such a name to its
// own executable name (PlatformExecutableName) before it looks for the file.
//
// Every start is fire-and-forget: the caller's environment and current directory are inherited, no
// handle other than standard input, output and error is passed on, and the new process is never
// waited for. Whether the program could be started is known when the call returns: a failure answers
// the Windows error number and nothing runs (2 file not found, 3 path not found, 5 access denied,
// 193 not an executable, 14 no room for another process, 87 no program named, 31 otherwise).
//
// Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line the way the Windows C runtime builds argv:
// - the first argument (the program) ends at the first blank or tab outside quotes; quotes in it only
//   group and are dropped, backslashes are plain characters;
// - in the other arguments, blanks and tabs outside quotes separate arguments, quotes group and are
//   dropped, 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n
//   backslashes and a literal quote, other backslashes are plain, and two quotes inside a quoted part
//   give one literal quote;
// - "" makes an empty argument; blanks at the end make none.
// The result always has the program argument, possibly empty.
std::vector<std::u16string> SplitCommandLine(std::u16string_view command_line);

// `argument` written so that SplitCommandLine gives it back as one argument, whatever it holds: as it
// is when it has no blank, tab or quote (and is not empty), else in quotes with its quotes and the
// backslashes before them escaped. Not for the first argument, which follows rules of its own.
std::u16string QuoteCommandLineArgument(std::u16string_view argument);

// "x.exe" (any case) -> the platform's executable name, here "x"; other names are unchanged.
std::u16string PlatformExecutableName(std::u16string_view name);

struct ProcessOptions {
  // The desktop the process is to appear on. Linux has a single one: the name is accepted and ignored.
  std::u16string desktop;
};

// Starts the program at `application` (absolute, or relative to the current directory; never
// searched) with `command_line` as its whole argument list: the command line does not repeat the
// program, and its first argument is what the program sees as its own name.
uint32_t StartProcess(std::u16string_view application, std::u16string_view command_line,
                      const ProcessOptions& options = {});

// Starts the program named by the first argument of `command_line`; a name without a path separator
// is looked for along the search path. The program sees the command line's first argument, as
// written, as its own name.
uint32_t StartCommandLine(std::u16string_view command_line, const ProcessOptions& options = {});

// Opens a file, folder or address with the desktop's opener program: the program named by the
// environment variable BRENWICK_SHELL_OPEN when it is set and not empty, else "xdg-open", started with `target` as
// its one argument.
uint32_t ShellOpen(std::u16string_view target);

// The number of the current process.
uint32_t CurrentProcessId();

// When the current process was created, as Windows counts it: 100-nanosecond units since 1 January
// 1601 (UTC). None when the system does not tell.
std::optional<int64_t> CurrentProcessCreationTime();

// The arguments the current program was started with, in UTF-8, its own name first: `argc` and
// `argv` as main received them where they are the program's own bytes; where the system keeps a
// UTF-16 command line instead, that line split by SplitCommandLine.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform

// What a host that watches the programs the process starts (the substitute agent) exports: every
// StartProcess, StartCommandLine and ShellOpen reports to it once its outcome is known, on the
// starting thread. Plain C so that every module of the process agrees on it.
extern "C" {
struct BrenwickProcessStart {
  const char16_t* application;   // StartProcess's program; null for the other two
  const char16_t* command_line;  // the command line; ShellOpen's target
  uint32_t shell_open;           // 1 for ShellOpen
  uint32_t result;               // 0 started, else the Windows error number
};
using BrenwickProcessStartedFn = void (*)(const BrenwickProcessStart* start);
inline constexpr const char* kBrenwickProcessStartedSymbol = "BrenwickProcessStarted";
}
