/*
 * Publishes one callback record through the exported BrenwickSessionHost function, which answers
 * null when no HostSessions is installed; the record holds this object as context and three static
 * answerers. The setters change the state under mutex_ and append a timeline entry only after the
 * lock is released. The Host* callbacks read the same state under the lock, on whatever thread the
 * product calls from.
 */
#include "agent/host_sessions.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "agent/text.h"
#include "agent/timeline.h"
#include "platform/export.h"

namespace {

// The exported function below shares the struct's name; this alias keeps the type nameable.
using SessionHostRecord = BrenwickSessionHost;

std::atomic<const SessionHostRecord*> g_installed{nullptr};

}  // namespace

BRENWICK_EXPORT_C const SessionHostRecord* BrenwickSessionHost() { return g_installed.load(); }

namespace agent {

HostSessions::HostSessions(Timeline& timeline)
    : timeline_(timeline),
      host_{sizeof(SessionHostRecord), this, &HostSessions::HostCurrent, &HostSessions::HostActive,
            &HostSessions::HostInputDesktop} {
  g_installed.store(&host_);
}

HostSessions::~HostSessions() {
  const SessionHostRecord* mine = &host_;
  // The export is cleared only while it still names this object's record, so a record installed
  // later stays in place.
  g_installed.compare_exchange_strong(mine, nullptr);
}

void HostSessions::SetCurrent(uint32_t session) {
  {
    common::MutexLock lock(mutex_);
    current_ = session;
    // Choosing a session also makes the current session readable again.
    current_error_ = 0;
  }
  timeline_.Append(TimelineKind::kSession, u"the agent runs in session " + Decimal(session),
                   {std::nullopt, {{"current_session", session}}});
}

void HostSessions::MakeCurrentUnreadable(uint32_t error) {
  // HostCurrent treats a stored 0 as success, so an error of 0 would leave the session readable.
  if (error == 0) error = 31;  // an unreadable session always reads as a failure
  {
    common::MutexLock lock(mutex_);
    current_error_ = error;
  }
  timeline_.Append(TimelineKind::kSession, u"the agent's session cannot be read (error " + Decimal(error) + u")",
                   {std::nullopt, {{"current_session_error", error}}});
}

void HostSessions::SetActive(std::optional<uint32_t> session) {
  {
    common::MutexLock lock(mutex_);
    active_ = session;
  }
  if (session) {
    timeline_.Append(TimelineKind::kSession, u"session " + Decimal(*session) + u" is at the console",
                     {std::nullopt, {{"active_session", *session}}});
  } else {
    timeline_.Append(TimelineKind::kSession, u"no session is at the console",
                     {std::nullopt, {{"active_session", nullptr}}});
  }
}

void HostSessions::SetInputDesktop(std::u16string name) {
  // The text and the UTF-8 copy are built before name is moved into the member.
  const std::u16string text =
      name.empty() ? std::u16string(u"no desktop receives input") : u"input goes to the desktop \"" + name + u"\"";
  const std::string utf8 = ToUtf8(name);
  {
    common::MutexLock lock(mutex_);
    input_desktop_ = std::move(name);
  }
  timeline_.Append(TimelineKind::kSession, text, {std::nullopt, {{"input_desktop", utf8}}});
}

uint32_t HostSessions::HostCurrent(void* context, uint32_t* session) {
  auto& self = *static_cast<HostSessions*>(context);
  common::MutexLock lock(self.mutex_);
  // On failure *session is left untouched and the stored error number is answered.
  if (self.current_error_ != 0) return self.current_error_;
  *session = self.current_;
  return 0;
}

uint32_t HostSessions::HostActive(void* context, uint32_t* session) {
  auto& self = *static_cast<HostSessions*>(context);
  common::MutexLock lock(self.mutex_);
  // The answer is 1, with *session filled, only when a session is at the console; otherwise it is
  // 0 and *session is untouched.
  if (!self.active_) return 0;
  *session = *self.active_;
  return 1;
}

uint32_t HostSessions::HostInputDesktop(void* context, char16_t* name, uint32_t capacity) {
  auto& self = *static_cast<HostSessions*>(context);
  common::MutexLock lock(self.mutex_);
  // At most capacity characters are copied and no terminator is written; "Default" with capacity 4
  // copies "Defa" and answers 4, and an empty desktop answers 0.
  const auto length = static_cast<uint32_t>(std::min<size_t>(self.input_desktop_.size(), capacity));
  std::copy_n(self.input_desktop_.begin(), length, name);
  return length;
}

}  // namespace agent
