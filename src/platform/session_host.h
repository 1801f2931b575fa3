#pragma once
// The calls both backends make on a session host (platform/session.h): each answers none when the host
// lacks the member, so that the system's own answer is used for what an older host does not choose.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/session.h"

namespace platform::session_host {

// The longest input desktop name asked for, in units, as Windows' own reads allow.
inline constexpr uint32_t kDesktopNameCapacity = 256;

template <class Member>
bool Has(const BrenwickSessionHost& host, Member BrenwickSessionHost::*member) {
  const auto* base = reinterpret_cast<const char*>(&host);
  const auto* end = reinterpret_cast<const char*>(&(host.*member)) + sizeof(Member);
  return host.size >= static_cast<size_t>(end - base) && host.*member != nullptr;
}

// The host's answer for the current session: an engaged result, or none to ask the system.
inline std::optional<std::optional<uint32_t>> CurrentSession(const BrenwickSessionHost& host, uint32_t* error) {
  if (!Has(host, &BrenwickSessionHost::current_session)) return std::nullopt;
  uint32_t session = 0;
  const uint32_t code = host.current_session(host.context, &session);
  if (error != nullptr) *error = code;
  return code == 0 ? std::optional<uint32_t>(session) : std::nullopt;
}

inline std::optional<std::optional<uint32_t>> ActiveSession(const BrenwickSessionHost& host) {
  if (!Has(host, &BrenwickSessionHost::active_session)) return std::nullopt;
  uint32_t session = 0;
  return host.active_session(host.context, &session) != 0 ? std::optional<uint32_t>(session) : std::nullopt;
}

inline std::optional<std::u16string> InputDesktop(const BrenwickSessionHost& host) {
  if (!Has(host, &BrenwickSessionHost::input_desktop)) return std::nullopt;
  char16_t name[kDesktopNameCapacity];
  const uint32_t length = host.input_desktop(host.context, name, kDesktopNameCapacity);
  return std::u16string(name, length < kDesktopNameCapacity ? length : kDesktopNameCapacity);
}

}  // namespace platform::session_host
