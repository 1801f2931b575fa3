/*
 * Brings online-banking alerts from the bus to the user and answers the protection. Bus messages
 * enter through Receive and qelmsgbusCallback, which keep only show-alert messages, decode the
 * alert and post it to the serial executor. _ShowAlertWorker then drops exempted alerts and alerts
 * of other sessions, starts the secure browser or shows the popup, and sends a notification
 * record. The popup's answer returns through Reply to ReplyToQELEvent. Every record leaves through
 * Send under client_mutex_, and Init opens the bus client only after everything the worker uses is
 * ready.
 */
#include "notifiers/network/qel_notifier.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "bus/message.h"
#include "common/console_launcher.h"
#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/module_directory.h"
#include "common/product_info_binding.h"
#include "common/work_items.h"
#include "host/errors.h"
#include "host/serv_main.h"
#include "notifiers/network/qel_alert_reply.h"
#include "notifiers/network/qel_command_line.h"
#include "notifiers/network/qel_records.h"
#include "notifiers/network/qel_secure_browser.h"
#include "notifiers/network/qel_session.h"
#include "platform/process.h"
#include "platform/session.h"

namespace {

using popup::Text;

constexpr const char16_t* kWorker = u"QelNotifier::_ShowAlertWorker";
constexpr const char16_t* kCallback = u"QelNotifier::qelmsgbusCallback";
// The same value QelBusClient::Send gives when no message could be made, so callers see one
// failure value whether or not a client exists.
constexpr uint32_t kNotSent = 0xFFFFFFFF;

// The only popup: one page handled by CQELAlertReply's popup code, with a start button and a
// decision button.
constexpr popup::Popup kAlertPopup{
    .type = QelNotifier::kAlertType,
    .pages = {{.type = QelNotifier::kAlertType,
               .handler = CQELAlertReply::kPopupCode,
               .title = Text::String(617),
               .text = Text::String(618),
               .icon = popup::kIconInformative,
               .buttons = {{CQELAlertReply::kStartButton, Text::String(619), false},
                           {CQELAlertReply::kDecisionButton, Text::String(620), true}}}},
    .route = popup::Route::kDiscardWhileBusy};

// An empty value is logged as "N/A".
const char16_t* OrNotAvailable(const std::u16string& text) { return text.empty() ? u"N/A" : text.c_str(); }

// This process as the answering agent, for example "qvagent:1234:5678" for process 1234 created at
// 5678, or "qvagent:1234" when the creation time is unknown.
std::u16string AgentResult() {
  return qel::AgentResult(platform::CurrentProcessId(), platform::CurrentProcessCreationTime());
}

}  // namespace

std::span<const popup::Popup> QelNotifier::Popups() {
  // Static storage, so the returned span stays valid after the call.
  static constexpr popup::Popup kPopups[] = {kAlertPopup};
  return kPopups;
}

// Steps run in dependency order, and any failure logs, calls UnInit and returns its code. The bus
// client is opened last, so no alert can be posted before the executor exists or before the rules
// are read.
uint32_t QelNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"QelNotifier::Init";
  const logging::tracer trace(kFunction);
  const auto fail = [&](const char16_t* message, uint32_t code) {
    logging::LogError(kFunction, message);
    UnInit();
    return code;
  };

  internal_ = internal;
  if (internal_ == nullptr) return fail(u"The parent is NULL.", winerr::kBadArguments);
  if (serv_main == nullptr) return fail(u"The ServMain is NULL.", winerr::kBadArguments);
  popup::PopupController* controller = internal_->GetPopupController();
  types_.register_all(controller);
  if (!group_.create(controller)) return fail(u"Failed to create handle group", winerr::kGenFailure);
  queue_ = serv_main->GetEventQueue();
  if (queue_ == nullptr) return fail(u"Failed to get event queue", winerr::kGenFailure);
  // A nonzero result of create is its error code and is returned as it is.
  if (const uint32_t code = executor_.create(queue_)) return fail(u"Failed to get serial exec", code);
  components_ = serv_main->GetComponentManager();
  if (components_ == nullptr) return fail(u"Component manager is NULL.", winerr::kFunctionFailed);
  // The worker reads rules_ without a lock, so they must be complete before the client can deliver
  // the first message.
  LoadAlertRules();
  // Without the bus the notifier runs, but no alert reaches it.
  std::unique_ptr<qel::QelBusClient> client = qel::QelBusClient::Open(&QelNotifier::Receive, this);
  // Deliveries may already be running on other threads, and a worker may call Send, so client_ is
  // set only under the lock.
  common::MutexLock lock(client_mutex_);
  client_ = std::move(client);
  return winerr::kSuccess;
}

// The client is released first, so no new message posts work while the executor and popup state
// are taken apart. It also undoes a partial Init, because every member is set back to empty.
uint32_t QelNotifier::UnInit() {
  const logging::tracer trace(u"QelNotifier::UnInit");
  std::unique_ptr<qel::QelBusClient> client;
  {
    common::MutexLock lock(client_mutex_);
    // From here on Send finds no client and returns kNotSent.
    client = std::move(client_);
  }
  // Closed outside the lock: closing waits for running deliveries, which never take it.
  client.reset();
  components_ = nullptr;
  executor_.reset();
  queue_ = nullptr;
  group_.reset();
  types_.reset();
  internal_ = nullptr;
  return winerr::kSuccess;
}

// RulesFilePath falls back to the agent's settings folder when the product folder is unknown or
// has no rules file. A file that cannot be loaded leaves rules_ empty, so no alert is exempted.
void QelNotifier::LoadAlertRules() {
  const std::u16string product_folder = common::ReadProductText(common::kTextProductFolder, common::kSectionDesktop);
  uint32_t error = 0;
  const std::u16string agent_folder = GetProcessDirectory(error);
  rules_ = qel::LoadAlertRulesFile(common::GetModuleDirectory(), qel::RulesFilePath(product_folder, agent_folder));
}

// `context` is the notifier passed to Open in Init.
void QelNotifier::Receive(msgbus::imessage* message, void* context) {
  static_cast<QelNotifier*>(context)->qelmsgbusCallback(message);
}

void QelNotifier::qelmsgbusCallback(msgbus::imessage* message) {
  using namespace msgbus::keys;
  const logging::tracer trace(kCallback);
  // Only method messages carrying a source and an online-banking type are looked at.
  if (msgbus::read_string(message, kMethod) != qel::kMethodName || !msgbus::read_string(message, kSource) ||
      !msgbus::read_int32(message, kOnlineBankingType)) {
    return;
  }
  const std::optional<int32_t> type = msgbus::read_int32(message, kOnlineBankingEncapType);
  // The notifier's own records come back with types 4 and 6 and end here, as does every type other
  // than 10.
  if (type != qel::kShowAlertType) return;
  logging::Printf(logging::kLevelDebug, kCallback, u"received _MSGBUS_QEL_SHOW_ALERT");
  const std::optional<std::span<const uint8_t>> data = msgbus::read_binary(message, kOnlineBankingData);
  // Missing data is passed on as an empty span, so DecodeAlert alone decides whether the alert is
  // usable.
  const std::optional<CQELAlert> alert = qel::DecodeAlert(data.value_or(std::span<const uint8_t>()));
  if (!alert) {
    logging::LogError(kCallback, u"Invalid alert data: a string count out of range, err: ",
                      winerr::kInvalidParameter);
    return;
  }
  // The alert is copied into the work item, so the delivery thread returns at once and alerts are
  // handled one at a time in arrival order. When posting fails, the alert is only logged and gets
  // no notification.
  WorkItemPtr item(new EqWorkItemMember1<QelNotifier, CQELAlert>(this, *alert, &QelNotifier::_ShowAlertWorker));
  if (const uint32_t code = qv::framework::post(*executor_.get(), u"QelNotifier::_OnAccessAllowed", std::move(item))) {
    logging::LogError(kCallback, u"Failed to post the work item, err: ", code);
  }
}

// Works on a copy because the desktop may be replaced. Results: an exempted alert or one for
// another session gets an empty result; a start without asking gets SecureBrowserResult, or empty
// when the agent's folder cannot be read; a shown popup gets AgentResult.
void QelNotifier::_ShowAlertWorker(const CQELAlert& arrived) {
  const logging::tracer trace(kWorker);
  CQELAlert alert = arrived;
  const std::u16string domain = qel::DomainOf(alert.url);
  logging::Printf(logging::kLevelDebug, kWorker, u"alert arrived with: user=%s url=[%s] domain=[%s]",
                  OrNotAvailable(alert.user), OrNotAvailable(alert.url), OrNotAvailable(domain));
  logging::Printf(logging::kLevelDebug, kWorker, u"arrived with: user=%s url=[%s] domain=[%s] askUser=%s",
                  OrNotAvailable(alert.user), OrNotAvailable(alert.url), OrNotAvailable(domain),
                  alert.ask_user != 0 ? u"yes" : u"no");
  std::u16string result;
  // Rules are checked before the session, so an exempted alert is answered even when it belongs to
  // another session.
  if (qel::AnyRuleMatches(rules_, alert)) {
    logging::Printf(logging::kLevelDebug, kWorker, u"Alert url=%s and referrer=%s matches: skip processing.",
                    alert.url.c_str(), alert.referrer.c_str());
  } else if (qel::IsForThisSession(alert, kWorker)) {
    // The current input desktop replaces the alert's own only when one is known; it feeds the --dk
    // argument.
    if (std::u16string desktop = GetCurrentInputDesktopName(); !desktop.empty()) alert.desktop = std::move(desktop);
    if (alert.ask_user == 0) {
      if (qel::StartSecureBrowser(qel::AutoStartArguments(alert, platform::CurrentProcessId()))) {
        result = qel::SecureBrowserResult();
      }
    } else {
      if (!AskUser(alert)) return;  // no popup: the alert stays unanswered
      result = AgentResult();
    }
  }
  SendNotification(alert, result);
}

// The popup's factory gives CQELAlertReply the Reply callback with this notifier as context, so
// the user's answer comes back to ReplyToQELEvent. Every outcome except kRefused counts as shown.
bool QelNotifier::AskUser(const CQELAlert& alert) {
  const popup::Shown shown =
      popup::BuildAndShow({*internal_, types_.all(), group_.get(), kWorker}, kAlertPopup, {}, [&](const popup::Page&) {
        return new CQELAlertReply(internal_, alert, &QelNotifier::Reply, this);
      });
  return shown.outcome != popup::Outcome::kRefused;
}

std::u16string QelNotifier::GetCurrentInputDesktopName() { return platform::InputDesktopName(); }

void QelNotifier::Reply(void* context, std::span<const uint8_t> record) {
  static_cast<QelNotifier*>(context)->ReplyToQELEvent(record);
}

// The header's size field limits what is forwarded: size 100 sends the first 100 bytes, and size
// 5000 on a 4744-byte record sends all 4744. A notification follows only for a version-1 record of
// exactly kDecisionRecordSize bytes. Headers of 7 bytes or less send nothing.
void QelNotifier::ReplyToQELEvent(std::span<const uint8_t> record) {
  const logging::tracer trace(u"QelNotifier::ReplyToQELEvent");
  const std::optional<qel::RecordHeader> header = qel::ReadHeader(record);
  if (!header || header->size <= 7) return;
  Send(qel::kDecisionType, record.first(std::min<size_t>(header->size, record.size())));
  if (header->version != qel::kDecisionRecordVersion || header->size != qel::kDecisionRecordSize) return;
  if (const std::optional<qel::Decision> decision = qel::ReadDecision(record)) {
    // A decision of 1 tells that the agent let the site through; the others leave the result empty.
    const std::u16string result = decision->decision == 1 ? AgentResult() : std::u16string();
    Send(qel::kNotificationType, qel::NotificationRecord(decision->url, decision->user, result));
  }
}

void QelNotifier::SendNotification(const CQELAlert& alert, const std::u16string& result) {
  Send(qel::kNotificationType, qel::NotificationRecord(alert.url, alert.user, result));
}

// The lock is held during the post, so UnInit cannot destroy the client in the middle of a send.
uint32_t QelNotifier::Send(int32_t type, std::span<const uint8_t> record) {
  common::MutexLock lock(client_mutex_);
  return client_ != nullptr ? client_->Send(type, record) : kNotSent;
}
