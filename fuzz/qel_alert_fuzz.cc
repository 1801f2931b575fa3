// The online-banking alert with any bytes, decoded and turned into what the notifier makes of it: the
// secure browser's arguments and the records. No read may go outside the input; no string may hold
// more units than the input has room for; the records keep their sizes whatever the texts.

#include <cstddef>
#include <cstdint>
#include <span>

#include "notifiers/network/qel_alert.h"
#include "notifiers/network/qel_records.h"
#include "notifiers/network/qel_rules.h"
#include "notifiers/network/qel_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<CQELAlert> alert = qel::DecodeAlert(std::span<const uint8_t>(data, size));
  if (!alert) return 0;
  const size_t units =
      alert->url.size() + alert->user.size() + alert->application.size() + alert->referrer.size() + alert->desktop.size();
  if (units * 2 > size) __builtin_trap();
  if (qel::AutoStartArguments(*alert, 1).find(u" --auto") == std::u16string::npos) __builtin_trap();
  qel::PopupStartArguments(alert->url, 1);
  qel::DomainOf(alert->url);
  if (qel::NotificationRecord(alert->url, alert->user, alert->desktop).size() != qel::kNotificationRecordSize) {
    __builtin_trap();
  }
  const std::vector<uint8_t> decision = qel::DecisionRecord(alert->url, alert->user, 2);
  if (decision.size() != qel::kDecisionRecordSize) __builtin_trap();
  const std::optional<qel::Decision> read = qel::ReadDecision(decision);
  if (!read || read->url.size() >= qel::kUrlUnits || read->user.size() >= qel::kUserUnits) __builtin_trap();
  return 0;
}
