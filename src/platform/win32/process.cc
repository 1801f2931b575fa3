#include "platform/process.h"

#include <windows.h>
// The seam's names, not the system's ANSI/wide macros.
#undef GetEnvironmentVariable
#undef SetEnvironmentVariable
#include <shellapi.h>

#include <cstdlib>

#include "host/errors.h"
#include "platform/environment.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/win32/host_export.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// The host's watcher is looked up once; a process without one reports nothing.
void ReportStart(const char16_t* application, std::u16string_view command_line, bool shell_open, uint32_t result) {
  static const auto watcher = win32::HostExport<BrenwickProcessStartedFn>(kBrenwickProcessStartedSymbol);
  if (watcher == nullptr) return;
  const std::u16string line(command_line);
  const BrenwickProcessStart start{application, line.c_str(), shell_open ? 1u : 0u, result};
  watcher(&start);
}

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The numbers the seam promises where Wine's loader answers others than Windows: a folder named as
// the program is denied (Wine: 6), and a program path whose folder is missing is a missing path
// (Wine: 2). `program` is the program as named: the application, or the command line's first
// argument.
uint32_t AsWindowsAnswers(uint32_t error, const std::u16string& program) {
  if (program.empty()) return error;
  if (IsFolder(program)) return winerr::kAccessDenied;
  const size_t separator = program.find_last_of(u"\\/");
  if (error == winerr::kFileNotFound && separator != std::u16string::npos && separator > 0 &&
      !IsFolder(program.substr(0, separator))) {
    return winerr::kPathNotFound;
  }
  return error;
}

// CreateProcessW with no handle inheritance, no creation flags, the caller's environment and current
// directory, and a zeroed start-up record (naming the desktop when one is asked for). The handles of
// the new process and its thread are closed at once: nothing waits for it.
uint32_t Create(const wchar_t* application, std::u16string_view command_line, const ProcessOptions& options) {
  // CreateProcessW may write into the command line it is given.
  std::u16string line(command_line);
  std::u16string desktop = options.desktop;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!desktop.empty()) startup.lpDesktop = reinterpret_cast<wchar_t*>(desktop.data());
  PROCESS_INFORMATION created{};
  if (!CreateProcessW(application, reinterpret_cast<wchar_t*>(line.data()), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &created)) {
    const DWORD error = GetLastError();
    const std::u16string program =
        application != nullptr ? win32::Text(application) : SplitCommandLine(command_line).front();
    return AsWindowsAnswers(error != ERROR_SUCCESS ? error : winerr::kGenFailure, program);
  }
  CloseHandle(created.hThread);
  CloseHandle(created.hProcess);
  return winerr::kSuccess;
}

}  // namespace

std::u16string PlatformExecutableName(std::u16string_view name) { return std::u16string(name); }

uint32_t StartProcess(std::u16string_view application, std::u16string_view command_line,
                      const ProcessOptions& options) {
  const std::u16string program(application);
  const uint32_t result =
      program.empty() ? winerr::kInvalidParameter : Create(win32::Wide(program), command_line, options);
  ReportStart(program.c_str(), command_line, false, result);
  return result;
}

uint32_t StartCommandLine(std::u16string_view command_line, const ProcessOptions& options) {
  const uint32_t result = SplitCommandLine(command_line).front().empty() ? winerr::kInvalidParameter
                                                                         : Create(nullptr, command_line, options);
  ReportStart(nullptr, command_line, false, result);
  return result;
}

uint32_t ShellOpen(std::u16string_view target) {
  uint32_t result = winerr::kSuccess;
  if (const std::optional<std::string> opener = GetEnvironmentVariable("BRENWICK_SHELL_OPEN");
      opener && !opener->empty()) {
    // The host chose the opener: a command line of the program and the target as its one argument.
    result =
        Create(nullptr, QuoteCommandLineArgument(Utf8ToUtf16(*opener)) + u' ' + QuoteCommandLineArgument(target), {});
  } else {
    const std::u16string file(target);
    const auto answer =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", win32::Wide(file), nullptr, nullptr, SW_SHOWNORMAL));
    // Answers above 32 mean success; the others are the system's error numbers (or 31, no program
    // is associated with the target).
    if (answer <= 32) result = answer != 0 ? static_cast<uint32_t>(answer) : winerr::kOutOfMemory;
  }
  ReportStart(nullptr, target, true, result);
  return result;
}

// Declared in platform/shell.h; here beside the other starts, which report to the same hook.
uint32_t ShellRunProgram(const std::u16string& program, const std::u16string& parameters) {
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_UNICODE;
  run.lpVerb = L"open";
  run.lpFile = win32::Wide(program);
  run.lpParameters = parameters.empty() ? nullptr : win32::Wide(parameters);
  run.nShow = SW_SHOWNORMAL;
  const uint32_t result = ShellExecuteExW(&run) ? winerr::kSuccess : AsWindowsAnswers(GetLastError(), program);
  const bool blank = program.find_first_of(u" \t") != std::u16string::npos;
  const std::u16string name = blank ? u'"' + program + u'"' : program;
  ReportStart(program.c_str(), parameters.empty() ? name : name + u' ' + parameters, false, result);
  return result;
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

std::optional<int64_t> CurrentProcessCreationTime() {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return std::nullopt;
  return static_cast<int64_t>((static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> arguments;
  for (const std::u16string& argument : SplitCommandLine(win32::Text(GetCommandLineW()))) {
    arguments.push_back(Utf16ToUtf8(argument));
  }
  return arguments;
}

}  // namespace platform
