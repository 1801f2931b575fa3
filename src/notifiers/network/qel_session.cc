/*
 * Decides whether an alert belongs to this process's session and logs each step under the caller's
 * function name. Only a known mismatch rejects the alert. An unknown agent session or the unknown
 * event session counts as a match. For example, event session 2 against agent session 1 returns
 * false, and event session 2 with the agent's session unreadable returns true.
 */
#include "notifiers/network/qel_session.h"

#include <optional>

#include "common/logging.h"
#include "platform/process.h"
#include "platform/session.h"

namespace qel {

bool IsForThisSession(const CQELAlert& alert, const char16_t* function) {
  using logging::kLevelDebug;
  // Sessions and process ids are logged as Windows' 32-bit longs.
  const auto event_session = static_cast<int32_t>(alert.session_id);
  // The casts only make the values fit the %ld format.
  logging::Printf(kLevelDebug, function, u"originating PID=%ld is in session %ld", alert.process_id, event_session);
  const auto agent_pid = static_cast<int32_t>(platform::CurrentProcessId());
  const std::optional<uint32_t> agent_session = platform::CurrentProcessSessionId();
  // When the agent's own session cannot be read, no comparison is made and the alert is accepted.
  if (!agent_session) {
    logging::Printf(kLevelDebug, function, u"ProcessIdToSessionId on agent PID=%ld failed", agent_pid);
  } else {
    const auto own = static_cast<int32_t>(*agent_session);
    logging::Printf(kLevelDebug, function, u"agent PID=%ld is in session %ld", agent_pid, own);
    if (alert.session_id == platform::kUnknownSession) {
      logging::Printf(kLevelDebug, function,
                      u"eventSessionID == 0xFFFFFFFF - cannot determine session match. assume match.");
    } else if (alert.session_id == *agent_session) {
      logging::Printf(kLevelDebug, function, u"event session (%ld) == agent session (%ld)", event_session, own);
    } else {
      logging::Printf(kLevelDebug, function, u"event session (%ld) != agent session (%ld)", event_session, own);
      logging::Printf(kLevelDebug, function, u"event is *not* for this session. skip.");
      return false;
    }
  }
  logging::Printf(kLevelDebug, function, u"event is for this session. continue.");
  return true;
}

}  // namespace qel
