/*
 * Keeps the decision for each alert token in a map behind one shared mutex. find reads under the
 * reader side, while start, forget and record_choice write under the writer side.
 */
#include "notifiers/network/firewall_alert_decisions.h"

namespace firewall {

std::optional<int32_t> AlertDecisions::find(const std::string& token) const {
  common::ReaderLock lock(lock_);
  const auto found = decisions_.find(token);
  if (found == decisions_.end()) return std::nullopt;
  return found->second;
}

std::optional<int32_t> AlertDecisions::start(const std::string& token) {
  common::WriterLock lock(lock_);
  const auto [entry, inserted] = decisions_.try_emplace(token, kPending);
  if (inserted) return std::nullopt;
  return entry->second;
}

void AlertDecisions::forget(const std::string& token) {
  common::WriterLock lock(lock_);
  decisions_.erase(token);
}

void AlertDecisions::record_choice(const std::string& token, int32_t handler_decision) {
  // The handler's codes are mapped onto AlertDecision: 2 becomes kFirstButton (2), 1 becomes
  // kSecondButton (3), and anything else, such as 0, becomes kNoChoice.
  const int32_t decision = handler_decision == 2 ? kFirstButton : handler_decision == 1 ? kSecondButton : kNoChoice;
  common::WriterLock lock(lock_);
  decisions_[token] = decision;
}

}  // namespace firewall
