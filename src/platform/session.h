#pragma once
// Log-on sessions and the desktop that receives input: which session this process runs in, which
// session the user works in now, and the name of the input desktop. Notifiers use them to answer only
// the events meant for the user in front of the screen.
//
// Windows answers its Terminal Services sessions (ProcessIdToSessionId, WTSGetActiveConsoleSessionId)
// and its input desktop. Linux has no such sessions: the process's session is its POSIX session
// (getsid), the active session is the process's own, and there is no input desktop. Where the host
// exports BrenwickSessionHost (below) and answers a session host, the host's values stand instead of
// the system's, on both systems: the substitute agent chooses them for its tests and scenarios.
//
// Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The session number that stands for "not known".
inline constexpr uint32_t kUnknownSession = 0xFFFFFFFF;

// The session the current process runs in. None, with `*error` set to the Windows error number of
// the failing call, when it cannot be read; `*error` is 0 otherwise. `error` may be null.
std::optional<uint32_t> CurrentProcessSessionId(uint32_t* error = nullptr);

// The session attached to the physical console, where the user works now; none when no session is
// attached (a session being switched).
std::optional<uint32_t> ActiveSessionId();

// The name of the desktop that receives user input ("Default", "Winlogon", ...); empty when there is
// none or it cannot be read (a secure desktop, a locked workstation).
std::u16string InputDesktopName();

}  // namespace platform

// What a host that chooses the sessions exports: the function answers the session host in force, or
// null when none is (the system's sessions then). Calls come on any thread, several at once. Plain C so
// that every module of the process agrees on it.
//
// `size` is the size of the struct the host was built with: later members are appended, and a member
// that lies beyond `size` (or is null) is absent and the system answers it, so that a newer product
// works with an older host and the other way round.
extern "C" {
struct BrenwickSessionHost {
  uint32_t size;
  void* context;
  // 0 with the session in `*session`, or the Windows error number of a session that cannot be read.
  uint32_t (*current_session)(void* context, uint32_t* session);
  // 1 with the session in `*session`; 0 when no session is attached to the console.
  uint32_t (*active_session)(void* context, uint32_t* session);
  // Copies the input desktop's name (without a terminating zero) into `name`, at most `capacity`
  // units, and answers how many it copied; 0 when there is no input desktop.
  uint32_t (*input_desktop)(void* context, char16_t* name, uint32_t capacity);
};
using BrenwickSessionHostFn = const BrenwickSessionHost* (*)();
inline constexpr const char* kBrenwickSessionHostSymbol = "BrenwickSessionHost";
}
