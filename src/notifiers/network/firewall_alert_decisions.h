#pragma once
// What the firewall is told about each alert it asked: the decision per alert token, from the first
// question until the question after the user's answer. Shared between the notifier and the handlers
// of its alert popups, which may outlive it.
//
// Threads: any. The table is read under the shared side and changed under the exclusive side of its
// own lock; no call waits for anything else.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/mutex.h"

namespace firewall {

// The decisions the firewall receives as "alert_result".
enum AlertDecision : int32_t {
  kNoChoice = 0,      // the popup went away unanswered
  kPending = 1,       // asked, popup shown, no answer yet
  kFirstButton = 2,   // the user chose the first button
  kSecondButton = 3,  // the user chose the second button
};

class AlertDecisions {
 public:
  // The decision known for `token`.
  std::optional<int32_t> find(const std::string& token) const EXCLUDES(lock_);
  // Records `token` as pending; when another question for it got there first, answers its decision
  // instead and records nothing.
  std::optional<int32_t> start(const std::string& token) EXCLUDES(lock_);
  void forget(const std::string& token) EXCLUDES(lock_);
  // What an alert popup's handler decided (2 first button, 1 second button, else no choice).
  void record_choice(const std::string& token, int32_t handler_decision) EXCLUDES(lock_);

 private:
  mutable common::SharedMutex lock_;
  std::unordered_map<std::string, int32_t> decisions_ GUARDED_BY(lock_);
};

}  // namespace firewall
