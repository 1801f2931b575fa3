#include "platform/session.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_to_win.h"
#include "platform/session_host.h"

namespace platform {
namespace {

// Looked up once; the host answers the session host in force on every call.
const BrenwickSessionHost* Host() {
  static const auto hook = reinterpret_cast<BrenwickSessionHostFn>(dlsym(RTLD_DEFAULT, kBrenwickSessionHostSymbol));
  return hook != nullptr ? hook() : nullptr;
}

// The POSIX session: every process started from one log-in (a terminal, a desktop log-in) shares it,
// which is what a Windows log-on session groups too.
std::optional<uint32_t> OwnSession(uint32_t* error) {
  const pid_t session = getsid(0);
  if (session < 0) {
    if (error != nullptr) *error = posix::WinErrorFromErrno(errno);
    return std::nullopt;
  }
  if (error != nullptr) *error = 0;
  return static_cast<uint32_t>(session);
}

}  // namespace

std::optional<uint32_t> CurrentProcessSessionId(uint32_t* error) {
  if (const BrenwickSessionHost* host = Host()) {
    if (auto answer = session_host::CurrentSession(*host, error)) return *answer;
  }
  return OwnSession(error);
}

std::optional<uint32_t> ActiveSessionId() {
  if (const BrenwickSessionHost* host = Host()) {
    if (auto answer = session_host::ActiveSession(*host)) return *answer;
  }
  // Linux has no console session to switch away from: the process's own session is the active one.
  return OwnSession(nullptr);
}

std::u16string InputDesktopName() {
  if (const BrenwickSessionHost* host = Host()) {
    if (auto answer = session_host::InputDesktop(*host)) return *answer;
  }
  return {};
}

}  // namespace platform
