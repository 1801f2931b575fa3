#pragma once
// Opens the product console, "halvorn.exe", on a settings page, a task or an event. The console lies
// in the folder of the host process's executable (not of this module). Nothing here keeps state:
// every operation may be called from any thread, the popup controller's callback threads included.
// Each answers 0 once the console runs, or the Windows error number and then nothing was started.

#include <cstdint>
#include <string>
#include <string_view>

// The folder of the host process's executable, with its trailing separator. Throws std::system_error in
// the windows category (common/win_error.h) when the path cannot be read or has no separator (31).
std::u16string GetProcessDirectory();
// The same; on failure empty with `error` set, else `error` is 0.
std::u16string GetProcessDirectory(uint32_t& error);

// Starts the console with the command line "source:popup", followed by one blank and `arguments`
// unless they are null. The console's path is not repeated in its command line.
uint32_t OpenHalvorn(const char16_t* arguments);
// "source:popup selectevent:<event id>".
uint32_t OpenHalvornNotification(uint64_t event_id);
// "source:popup sett<page> task<task> tparam<parameter>"; "tparam<parameter>" stays one argument of
// the console's command line, quoted when the parameter holds a blank, a tab or a quote.
uint32_t OpenHalvornTask(int32_t page, uint32_t task, const std::u16string& parameter);

namespace console_launcher {

// What the launcher knows of the host's executable: its path, or why it could not be read.
struct HostExecutable {
  std::u16string path;
  uint32_t error = 0;
};

// The executable of this process, as the platform reports it.
HostExecutable ThisHostExecutable();

// The console arguments OpenHalvornNotification and OpenHalvornTask pass: "selectevent:<event id>" and
// "sett<page> task<task> tparam<parameter>".
std::u16string NotificationArguments(uint64_t event_id);
std::u16string TaskArguments(int32_t page, uint32_t task, std::u16string_view parameter);

// `path` as the first argument of a command line, the program's own name: in quotes when it has a
// blank or a tab (quotes only group there, they have no escapes).
std::u16string QuotedProgramPath(std::u16string path);

// The operations above for a given host executable; the public ones pass ThisHostExecutable(), tests
// pass a host of their own.
std::u16string ProcessDirectory(const HostExecutable& host);
std::u16string ProcessDirectory(const HostExecutable& host, uint32_t& error);
uint32_t OpenHalvorn(const HostExecutable& host, const char16_t* arguments);
// The VPN page's form (vpn_app_helper_t::OpenHalvornApp) for a given host executable.
uint32_t OpenHalvornApp(const HostExecutable& host);

}  // namespace console_launcher
