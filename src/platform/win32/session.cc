#include "platform/session.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include "platform/session_host.h"
#include "platform/win32/host_export.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// A host that chooses the sessions (the substitute agent) answers instead of the system, so that its
// tests behave the same here as on Linux. Looked up once; the host answers the session host in force
// on every call.
const BrenwickSessionHost* Host() {
  static const auto hook = win32::HostExport<BrenwickSessionHostFn>(kBrenwickSessionHostSymbol);
  return hook != nullptr ? hook() : nullptr;
}

}  // namespace

std::optional<uint32_t> CurrentProcessSessionId(uint32_t* error) {
  if (const BrenwickSessionHost* host = Host()) {
    if (auto answer = session_host::CurrentSession(*host, error)) return *answer;
  }
  DWORD session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) {
    if (error != nullptr) *error = GetLastError();
    return std::nullopt;
  }
  if (error != nullptr) *error = 0;
  return static_cast<uint32_t>(session);
}

std::optional<uint32_t> ActiveSessionId() {
  if (const BrenwickSessionHost* host = Host()) {
    if (auto answer = session_host::ActiveSession(*host)) return *answer;
  }
  const DWORD session = WTSGetActiveConsoleSessionId();
  return session != kUnknownSession ? std::optional<uint32_t>(session) : std::nullopt;
}

std::u16string InputDesktopName() {
  if (const BrenwickSessionHost* host = Host()) {
    if (auto answer = session_host::InputDesktop(*host)) return *answer;
  }
  HDESK desktop = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (desktop == nullptr) return {};
  wchar_t name[session_host::kDesktopNameCapacity] = {};
  DWORD needed = 0;
  const BOOL read = GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof(name), &needed);
  CloseDesktop(desktop);
  if (!read) return {};
  name[session_host::kDesktopNameCapacity - 1] = L'\0';
  return win32::Text(name);
}

}  // namespace platform
