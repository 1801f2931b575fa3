#pragma once
// The log-on sessions and the input desktop as the product sees them through the platform's session
// hook (platform/session.h): tests and scenarios choose the session the agent runs in (or make it
// unreadable), the session the user works in and the desktop that receives input. The agent that runs
// now answers the hook; agents that run one after another each install their own. Every change is
// recorded in the timeline. Thread-safe: the product asks on any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "common/mutex.h"
#include "platform/session.h"

namespace agent {

class Timeline;

class HostSessions {
 public:
  // What the agent starts with: one user at the console, in session 1, on the default desktop.
  static constexpr uint32_t kDefaultSession = 1;
  static constexpr const char16_t* kDefaultDesktop = u"Default";

  explicit HostSessions(Timeline& timeline);
  ~HostSessions();
  HostSessions(const HostSessions&) = delete;
  HostSessions& operator=(const HostSessions&) = delete;

  // The session the agent's process runs in.
  void SetCurrent(uint32_t session) EXCLUDES(mutex_);
  // Makes the current session unreadable: reads fail with the Windows error number `error` (not 0).
  void MakeCurrentUnreadable(uint32_t error) EXCLUDES(mutex_);
  // The session attached to the console; none: no session is.
  void SetActive(std::optional<uint32_t> session) EXCLUDES(mutex_);
  // The desktop that receives input; empty: none does.
  void SetInputDesktop(std::u16string name) EXCLUDES(mutex_);

 private:
  static uint32_t HostCurrent(void* context, uint32_t* session);
  static uint32_t HostActive(void* context, uint32_t* session);
  static uint32_t HostInputDesktop(void* context, char16_t* name, uint32_t capacity);

  Timeline& timeline_;
  const BrenwickSessionHost host_;
  mutable common::Mutex mutex_;
  uint32_t current_ GUARDED_BY(mutex_) = kDefaultSession;
  uint32_t current_error_ GUARDED_BY(mutex_) = 0;  // not 0: the current session is unreadable
  std::optional<uint32_t> active_ GUARDED_BY(mutex_) = kDefaultSession;
  std::u16string input_desktop_ GUARDED_BY(mutex_) = kDefaultDesktop;
};

}  // namespace agent
