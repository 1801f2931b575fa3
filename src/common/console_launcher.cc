/*
 * Finds the folder of the running executable and starts the console program from it with command
 * lines built here. HostExecutable carries the path and the error from reading it. FindDirectory
 * turns that into the folder with its trailing separator, or into an error number and a failure
 * text, which ProcessDirectory either throws or hands back. OpenHalvorn and OpenHalvornApp start
 * the console from that folder. The global functions at the end read this process's executable
 * first and pass it through.
 */
#include "common/console_launcher.h"

#include <utility>

#include "common/logging.h"
#include "common/wformat.h"
#include "common/win_error.h"
#include "host/errors.h"
#include "platform/module.h"
#include "platform/process.h"

namespace console_launcher {
namespace {

constexpr std::u16string_view kConsoleFileName = u"halvorn.exe";
// The executable path is read into a buffer of the longest path the platform accepts; a path that
// fills it may have been cut.
constexpr size_t kLongPathBuffer = 32767;
// The VPN form builds its path in the classic path buffer, terminator included.
constexpr size_t kMaxPath = 260;
constexpr int32_t kVpnPage = 27;
constexpr uint32_t kVpnTask = 1200;
constexpr const char16_t* kVpnFunction = u"vpn_app_helper_t::OpenHalvornApp";

struct Directory {
  std::u16string path;  // with its trailing separator
  uint32_t error = 0;
  const char* failure = nullptr;  // the text of the exception the throwing form raises
};

Directory FindDirectory(const HostExecutable& host) {
  if (host.error != winerr::kSuccess) return {{}, host.error, "GetModuleFileName failed"};
  // A path as long as the buffer may have been cut, so it is refused with the insufficient-buffer
  // error rather than used.
  if (host.path.size() >= kLongPathBuffer) return {{}, winerr::kInsufficientBuffer, "GetModuleFileName failed"};
  const size_t separator = host.path.rfind(platform::kPathSeparator);
  if (separator == std::u16string::npos) {
    return {{}, winerr::kGenFailure, "GetModuleFileName returned an unexpected path"};
  }
  // Keeping the separator lets callers append a file name directly; for example, a\b.exe gives a\.
  return {host.path.substr(0, separator + 1)};
}

}  // namespace

std::u16string QuotedProgramPath(std::u16string path) {
  // Only a path holding a blank or a tab is wrapped in quotes; any other path is returned
  // unchanged.
  if (path.find_first_of(u" \t") == std::u16string::npos) return path;
  return u"\"" + path + u"\"";
}

std::u16string NotificationArguments(uint64_t event_id) {
  // %I64u writes the id as unsigned 64-bit decimal; for example, 42 gives selectevent:42.
  return common::FormatWideArgs(u"selectevent:%I64u", event_id);
}

std::u16string TaskArguments(int32_t page, uint32_t task, std::u16string_view parameter) {
  // The parameter comes from outside (an application's path, an id): it stays one argument, "tparam"
  // followed by it, whatever blanks or quotes it holds; a plain value is written as it is.
  const std::u16string tparam = platform::QuoteCommandLineArgument(u"tparam" + std::u16string(parameter));
  // Example: page 3, task 7 and parameter 12 give sett3 task7 tparam12.
  return common::FormatWideArgs(u"sett%d task%u %s", page, task, tparam);
}

HostExecutable ThisHostExecutable() {
  HostExecutable host;
  host.path = platform::ExecutablePath(&host.error);
  return host;
}

std::u16string ProcessDirectory(const HostExecutable& host) {
  Directory directory = FindDirectory(host);
  if (directory.error != winerr::kSuccess) winapi::throw_win_error(directory.error, directory.failure);
  return std::move(directory.path);
}

std::u16string ProcessDirectory(const HostExecutable& host, uint32_t& error) {
  Directory directory = FindDirectory(host);
  error = directory.error;
  return std::move(directory.path);
}

uint32_t OpenHalvorn(const HostExecutable& host, const char16_t* arguments) {
  uint32_t error = 0;
  const std::u16string directory = ProcessDirectory(host, error);
  if (error != winerr::kSuccess) return error;
  std::u16string command_line = u"source:popup";
  // A null arguments pointer leaves only source:popup; otherwise a single space separates the two
  // parts.
  if (arguments != nullptr) command_line.append(u" ").append(arguments);
  return platform::StartProcess(directory + std::u16string(kConsoleFileName), command_line);
}

uint32_t OpenHalvornApp(const HostExecutable& host) {
  uint32_t error = 0;
  const std::u16string directory = ProcessDirectory(host, error);
  const std::u16string console = QuotedProgramPath(directory + std::u16string(kConsoleFileName));
  // The length checks apply only when the folder was found, so a folder error keeps its own code.
  if (error == winerr::kSuccess && (host.path.size() >= kMaxPath || console.size() >= kMaxPath)) {
    error = winerr::kInsufficientBuffer;
  }
  if (error != winerr::kSuccess) {
    logging::Printf(logging::kLevelError, kVpnFunction, u"cannot find the console, err=%d", error);
    return error;
  }
  // Example: a console at C:\A\halvorn.exe gives C:\A\halvorn.exe sett27 task1200 executetaskonly,
  // with the path quoted when it holds a blank.
  const std::u16string command_line =
      common::FormatWideArgs(u"%s sett%d task%d executetaskonly", console, kVpnPage, kVpnTask);
  // The process starts on the Default desktop, and a failure is logged with the full command line.
  error = platform::StartCommandLine(command_line, {.desktop = u"Default"});
  if (error != winerr::kSuccess) {
    logging::Printf(logging::kLevelError, kVpnFunction, u"error %d launching command line: %s", error,
                    command_line.c_str());
  }
  return error;
}

}  // namespace console_launcher

// Throws on failure, through the throwing form of ProcessDirectory.
std::u16string GetProcessDirectory() {
  return console_launcher::ProcessDirectory(console_launcher::ThisHostExecutable());
}

std::u16string GetProcessDirectory(uint32_t& error) {
  return console_launcher::ProcessDirectory(console_launcher::ThisHostExecutable(), error);
}

uint32_t OpenHalvorn(const char16_t* arguments) {
  return console_launcher::OpenHalvorn(console_launcher::ThisHostExecutable(), arguments);
}

uint32_t OpenHalvornNotification(uint64_t event_id) {
  return OpenHalvorn(console_launcher::NotificationArguments(event_id).c_str());
}

// TaskArguments quotes the parameter as needed, so callers pass it raw.
uint32_t OpenHalvornTask(int32_t page, uint32_t task, const std::u16string& parameter) {
  return OpenHalvorn(console_launcher::TaskArguments(page, task, parameter).c_str());
}
