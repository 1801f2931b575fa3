/*
 * Turns the firewall's events and alert questions into popups. Blocked-traffic and port-scan
 * events arrive from the events storage through OnEvent, which filters them by source and type and
 * shows a short popup with a details page, each with a handler carrying the event's id. Alert
 * questions arrive on the bus channel, where DispatchMethod routes them by method name to
 * on_paranoid_alert_event. That method answers each question at once from the shared decisions
 * table and, for a new token, shows an alert popup whose handler later records the user's choice
 * there. Init must run before any event is handled, and UnInit undoes its steps in reverse order.
 */
#include "notifiers/network/firewall_notifier.h"

#include <optional>

#include "bus/bus.h"
#include "bus/message.h"
#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/text_utils.h"
#include "common/wformat.h"
#include "host/errors.h"
#include "host/serv_main.h"
#include "notifiers/network/firewall_alert_record.h"
#include "notifiers/network/firewall_comm_exception.h"
#include "notifiers/network/firewall_handlers.h"
#include "notifiers/network/firewall_payloads.h"
#include "notifiers/network/firewall_texts.h"
#include "platform/shell.h"

namespace {

using popup::Text;
using enum FirewallNotifier::PopupType;

// Set only on the event popups' pages; alert pages leave their timeout unset.
constexpr uint32_t kTimeout = 7;
constexpr uint32_t kEventShowValue = 20;
constexpr uint32_t kAlertShowValue = 10;

// Texts the connection alert is composed of.
constexpr uint32_t kInboundSentence = 607;
constexpr uint32_t kOutboundSentence = 608;
// Details with ports take four arguments (first address, first port, second address, second port);
// details without ports take the two addresses only.
constexpr uint32_t kDetailsWithPorts = 609;
constexpr uint32_t kDetailsWithoutPorts = 610;
constexpr uint32_t kAlertOpening = 611;
// Formatted with the application's name alone, for alerts of kind 2.
constexpr uint32_t kApplicationAlertText = 612;
// The direction whose first party is the record's X.
constexpr uint32_t kDirectionFromX = 2;

// Both pages of an event popup share title, handler code, icon and timeout, and carry the same
// (compact, details) and (details, details) pairs; only their type, text and caption differ.
constexpr popup::Page EventPage(popup::TypeIndex type, popup::TypeIndex compact, popup::TypeIndex details,
                                uint32_t popup_code, uint32_t title, uint32_t text, Text caption,
                                const char16_t* icon) {
  return {.type = type,
          .handler = popup_code,
          .title = Text::String(title),
          .text = Text::String(text),
          .caption = caption,
          .icon = icon,
          .pairs = {{compact, details}, {details, details}},
          .timeout = kTimeout};
}

// A short page and a details page, shown through the controller.
constexpr popup::Popup EventPopup(popup::TypeIndex compact, popup::TypeIndex details, uint32_t popup_code,
                                  uint32_t title, uint32_t short_text, uint32_t details_text, Text short_caption,
                                  Text details_caption, const char16_t* icon) {
  // The popup opens on its compact type, which is also its first page.
  return {.type = compact,
          .pages = {EventPage(compact, compact, details, popup_code, title, short_text, short_caption, icon),
                    EventPage(details, compact, details, popup_code, title, details_text, details_caption, icon)},
          .route = popup::Route::kDirect,
          .show_value = kEventShowValue};
}

// The caption is the blocked application's name (value 0).
constexpr popup::Popup kBlockedPopup = EventPopup(kBlockedShort, kBlockedDetails, BlockHandler::kPopupCode, 600, 601,
                                                  602, Text::Value(0), Text(), popup::kIconCritical);
// Its caption is a fixed string and it takes no values, so on_port_blocked passes an empty value
// list.
constexpr popup::Popup kPortScanPopup = EventPopup(kPortScanShort, kPortScanDetails, PortscanHandler::kPopupCode, 605,
                                                   603, 604, Text::String(606), Text::String(606), popup::kIconWarn);

// An alert question: its text (value 0) is composed at run time; the caption tells the application is
// named.
constexpr popup::Popup AlertPopup(uint32_t popup_code, bool named) {
  // Unlike the event popups, an alert has a single page with two buttons, ids 0 and 1, only the
  // second with its flag set, and no timeout.
  return {.type = kAlert,
          .pages = {{.type = kAlert,
                     .handler = popup_code,
                     .title = Text::String(613),
                     .text = Text::Value(0),
                     .caption = named ? Text::String(614) : Text(),
                     .icon = popup::kIconCritical,
                     .buttons = {{0, Text::String(615), false}, {1, Text::String(616), true}}}},
          .route = popup::Route::kDirect,
          .show_value = kAlertShowValue,
          .group_join = popup::GroupJoin::kAfterShow};
}

// Four variants: connection or application alert, each with or without the naming caption;
// ShowAlert picks one by record kind and by whether the record has an application path.
constexpr popup::Popup kConnectionAlert = AlertPopup(ParanoidEventHandler::kConnectionPopupCode, false);
constexpr popup::Popup kNamedConnectionAlert = AlertPopup(ParanoidEventHandler::kConnectionPopupCode, true);
constexpr popup::Popup kApplicationAlert = AlertPopup(ParanoidEventHandler::kApplicationPopupCode, false);
constexpr popup::Popup kNamedApplicationAlert = AlertPopup(ParanoidEventHandler::kApplicationPopupCode, true);

// Used as the name when the alert record's application path is empty.
constexpr const char16_t* kSystemName = u"System";

// Runs `undo` when it goes, unless dismissed.
template <class Undo>
class UndoUnlessDismissed {
 public:
  explicit UndoUnlessDismissed(Undo undo) : undo_(std::move(undo)) {}
  // Copying is deleted so that the undo cannot run twice.
  UndoUnlessDismissed(const UndoUnlessDismissed&) = delete;
  UndoUnlessDismissed& operator=(const UndoUnlessDismissed&) = delete;
  // Runs on every exit from the scope, exceptions included, unless dismiss was called first.
  ~UndoUnlessDismissed() {
    if (!dismissed_) undo_();
  }
  void dismiss() { dismissed_ = true; }

 private:
  Undo undo_;
  bool dismissed_ = false;
};

}  // namespace

FirewallNotifier::FirewallNotifier() : decisions_(std::make_shared<firewall::AlertDecisions>()) {}

FirewallNotifier::~FirewallNotifier() {
  // Same order as UnInit: the events subscription, then the bus channel, then the popup group; the
  // popup types are not reset here.
  const logging::tracer trace(u"FirewallNotifier::~FirewallNotifier");
  storage_.reset();
  channel_.reset();
  group_.reset();
}

std::span<const popup::Popup> FirewallNotifier::Popups() {
  static constexpr popup::Popup kPopups[] = {kBlockedPopup,         kPortScanPopup,    kConnectionAlert,
                                             kNamedConnectionAlert, kApplicationAlert, kNamedApplicationAlert};
  return kPopups;
}

// Ids of the strings that ConnectionAlertText and ShowAlert load and format at run time, unlike
// those fixed in the popup pages.
std::span<const uint32_t> FirewallNotifier::ComposedStringIds() {
  static constexpr uint32_t kIds[] = {kInboundSentence,     kOutboundSentence, kDetailsWithPorts,
                                      kDetailsWithoutPorts, kAlertOpening,     kApplicationAlertText};
  return kIds;
}

uint32_t FirewallNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"FirewallNotifier::Init";
  const logging::tracer trace(kFunction);
  // internal_ is stored before its null check, so Init with a null parent leaves it null and
  // UnInit then skips the popup cleanup.
  internal_ = internal;
  if (internal_ == nullptr) {
    logging::LogError(kFunction, u"The parent is null.");
    return winerr::kBadArguments;
  }
  if (serv_main == nullptr) {
    logging::LogError(kFunction, u"The ServMain is null.");
    return winerr::kBadArguments;
  }
  components_ = serv_main->GetComponentManager();
  if (components_ == nullptr) {
    logging::LogError(kFunction, u"Failed to get component manager");
    return winerr::kGenFailure;
  }
  // The popups' types and group exist before the first event or question can come.
  popup::PopupController* controller = internal_->GetPopupController();
  types_.register_all(controller);
  // A failed group creation is only logged; Init goes on without a group.
  if (!group_.create(controller)) logging::LogError(kFunction, u"Failed to create HandleGroup");
  // A non-zero code from get is an error: UnInit undoes the registered types and group, and the
  // code is returned to the caller.
  if (const uint32_t code = storage_.get(components_, kEventsStorageClientName)) {
    logging::LogError(kFunction, u"Failed tot get events storage, err: ", code);
    UnInit();
    return code;
  }
  auto* observer = static_cast<events::EventsObserver*>(this);
  // The removing lambda captures the observer pointer by value, so it does not depend on Init's
  // stack frame.
  storage_.subscribe_with([&](IEventsStorageClient& storage) { return storage.AddObserver(observer, 0); },
                          [observer](IEventsStorageClient& storage) { storage.RemoveObserver(observer, nullptr); });
  // Filled before SetUpChannel registers the catch-all method, so the first dispatched message
  // already finds its handler.
  event_handlers_[kAlertMethod] = &FirewallNotifier::on_paranoid_alert_event;
  // A channel failure is only logged: Init still succeeds, and the notifier then serves events
  // without alert questions.
  SetUpChannel();
  return winerr::kSuccess;
}

void FirewallNotifier::SetUpChannel() {
  try {
    // bus_ stays set even if creating the client throws; only firewall::comm::exception is caught
    // here.
    bus_ = msgbus::open_bus(nullptr);
    channel_ = firewall::comm::client::create(bus_);
    // Every method is routed to DispatchMethod with this notifier as context, so the channel must
    // be cleared before the notifier goes, as UnInit and the destructor do.
    channel_->register_method(firewall::comm::kCatchAllMethod, &FirewallNotifier::DispatchMethod, this);
  } catch (const firewall::comm::exception& e) {
    logging::Printf(logging::kLevelError, u"FirewallNotifier::Init", u"Failed to initialize msgbus. %s",
                    e.message().c_str());
  }
}

uint32_t FirewallNotifier::UnInit() {
  const logging::tracer trace(u"FirewallNotifier::UnInit");
  storage_.reset();
  // Also reached from Init's failure path, before the channel exists, hence the null check.
  if (channel_ != nullptr) {
    channel_->clear();
    channel_.reset();
  }
  bus_ = nullptr;
  if (internal_ != nullptr) {
    // Skipped when Init had no parent; all five PopupType entries are reset.
    group_.reset();
    types_.reset({kAlert, kPortScanShort, kPortScanDetails, kBlockedShort, kBlockedDetails});
  }
  components_ = nullptr;
  internal_ = nullptr;
  return winerr::kSuccess;
}

void FirewallNotifier::OnEvent(const events::Event& event) {
  common::Guarded(u"FirewallNotifier::OnEvent", [&] {
    // Events of other sources, and firewall events of other types, are ignored; the whole handling
    // runs inside common::Guarded.
    if (event.source() != kFirewallSource) return;
    const qv::Guid type = event.type();
    if (type == kPortScanType) {
      on_port_blocked(event);
    } else if (type == kBlockedTrafficType) {
      on_blocked_traffic(event);
    }
  });
}

void FirewallNotifier::on_blocked_traffic(const events::Event& event) {
  static constexpr const char16_t* kFunction = u"FirewallNotifier::on_blocked_traffic";
  // Events that come before Init or after UnInit are dropped.
  if (internal_ == nullptr) {
    logging::LogError(kFunction, u"Popup not available yet for PortScan");
    return;
  }
  // The payload must verify and also name the application, because that name is the popup's only
  // value.
  const firewall::BlockedTrafficPayload payload = firewall::ReadBlockedTraffic(events::PayloadOf(event));
  if (!payload.verified) {
    logging::LogError(kFunction, u"flatbuffers::GetRoot failed");
    return;
  }
  if (!payload.application_name) {
    logging::LogError(kFunction, u"The payload names no application");
    return;
  }
  const uint64_t event_id = event.id();
  // The factory receives each page, ignored here; every handler is a new BlockHandler carrying the
  // event's id.
  popup::BuildAndShow({*internal_, types_.all(), group_.get(), kFunction}, kBlockedPopup, {*payload.application_name},
                      [&](const popup::Page&) { return new BlockHandler(internal_, event_id); });
}

void FirewallNotifier::on_port_blocked(const events::Event& event) {
  static constexpr const char16_t* kFunction = u"FirewallNotifier::on_port_blocked";
  const logging::tracer trace(kFunction);
  if (internal_ == nullptr) return;
  // Nothing of the payload is shown, but a payload there must be sound.
  if (const std::span<const uint8_t> payload = events::PayloadOf(event);
      !payload.empty() && !firewall::IsPortScanPayload(payload)) {
    logging::LogError(kFunction, u"flatbuffers::Verifier failed");
    return;
  }
  const uint64_t event_id = event.id();
  popup::BuildAndShow({*internal_, types_.all(), group_.get(), kFunction}, kPortScanPopup, {},
                      [&](const popup::Page&) { return new PortscanHandler(internal_, event_id); });
}

void FirewallNotifier::DispatchMethod(msgbus::imessage* message, void* context) {
  // context is the notifier registered in SetUpChannel.
  auto* notifier = static_cast<FirewallNotifier*>(context);
  const std::optional<std::string> method = msgbus::read_string(message, msgbus::keys::kMethod);
  // A message without a method string, or with a method not in event_handlers_, gets no reply.
  if (!method) return;
  const auto found = notifier->event_handlers_.find(*method);
  // Calls through a member-function pointer; Init registers only kAlertMethod.
  if (found != notifier->event_handlers_.end()) (notifier->*found->second)(message);
}

void FirewallNotifier::on_paranoid_alert_event(msgbus::imessage* message) {
  common::Guarded(u"FirewallNotifier::on_paranoid_alert_event", [&] {
    const std::optional<std::span<const uint8_t>> data = msgbus::read_binary(message, msgbus::keys::kData);
    const std::optional<std::string> token = msgbus::read_string(message, msgbus::keys::kAlertToken);
    // Both the record bytes and the token are required; without either, the question is left
    // unanswered.
    if (!data || !token) return;
    // A token asked before: the answer is what is known; a decision is told once.
    std::optional<int32_t> known = decisions_->find(*token);
    // start is tried only when find knows nothing; a value from either means the token is not new,
    // and no popup is shown.
    if (!known) known = decisions_->start(*token);
    if (known) {
      // A pending token is kept, so a repeated question is answered pending again; a final
      // decision is forgotten after this one reply, so the next question with that token starts
      // anew.
      if (*known != firewall::kPending) decisions_->forget(*token);
      Reply(message, *known);
      return;
    }
    // For a new token the firewall is told pending at once, before the popup is built; the user's
    // answer reaches it only on a later question with the same token.
    Reply(message, firewall::kPending);
    // A question that shows no popup is asked afresh next time.
    UndoUnlessDismissed forget([&] { decisions_->forget(*token); });
    const std::optional<firewall::AlertRecord> record = firewall::ParseAlertRecord(*data);
    // Dismissed only when the record parses and ShowAlert shows a popup; otherwise the token is
    // forgotten when forget leaves scope, also on an exception.
    if (record && ShowAlert(*token, *record)) forget.dismiss();
  });
}

void FirewallNotifier::Reply(msgbus::imessage* question, int32_t decision) const {
  // Without a reply message the question stays unanswered; the error is logged under the alert
  // handler's name.
  const msgbus::message_ptr reply = msgbus::acquire_message(bus_);
  if (!reply) {
    logging::LogError(u"FirewallNotifier::on_paranoid_alert_event", u"acquire_message failed");
    return;
  }
  // The decision goes into the alert-result key; the return key is always 0.
  reply->set_int32(msgbus::keys::kAlertResult, decision);
  reply->set_int32(msgbus::keys::kReturn, 0);
  // The reply is committed before it is sent as the answer to question.
  reply->commit();
  question->reply(reply.get());
}

bool FirewallNotifier::ShowAlert(const std::string& token, const firewall::AlertRecord& record) {
  // named decides both the popup variant and whether the record's name or kSystemName appears in
  // the text.
  const bool named = !record.application_path.empty();
  std::u16string text;
  const popup::Popup* popup = nullptr;
  // Kind 1 is a connection alert with a shortened name, so a 40-unit path becomes 30 units; kind 2
  // is an application alert using the shell's display name, or the full path when there is none.
  if (record.kind == 1) {
    const std::u16string name = named ? firewall::ShortenedApplicationName(record.application_path) : kSystemName;
    text = ConnectionAlertText(record, name);
    popup = named ? &kNamedConnectionAlert : &kConnectionAlert;
  } else if (record.kind == 2) {
    const std::u16string name =
        named ? platform::ShellDisplayName(record.application_path).value_or(record.application_path) : kSystemName;
    text = common::FormatWideArgs(internal_->LoadString(kApplicationAlertText), name);
    popup = named ? &kNamedApplicationAlert : &kApplicationAlert;
  } else {
    return false;  // accepted, never shown
  }
  // Captures a copy of the shared decisions pointer and the token, so the choice can be recorded
  // even after the notifier is gone.
  const auto on_decision = [decisions = decisions_, token](int32_t decision) {
    decisions->record_choice(token, decision);
  };
  const popup::Shown shown = popup::BuildAndShow(
      {*internal_, types_.all(), group_.get(), u"FirewallNotifier::on_paranoid_alert_event"}, *popup, {text},
      [&](const popup::Page& page) { return new ParanoidEventHandler(*page.handler, internal_, record, on_decision); });
  // Any outcome but kRefused counts as shown, which keeps the token remembered.
  return shown.outcome != popup::Outcome::kRefused;
}

std::u16string FirewallNotifier::ConnectionAlertText(const firewall::AlertRecord& record,
                                                     const std::u16string& name) const {
  // Translations are untrusted: a token repeated many times must not grow the text without bound.
  constexpr size_t kLimit = popup::kMaxTextLength + 1;
  const bool from_x = record.direction == kDirectionFromX;
  std::u16string sentence = common::ReplaceAll(internal_->LoadString(from_x ? kInboundSentence : kOutboundSentence),
                                               u"%1", firewall::ProtocolText(record.protocol), kLimit);
  const firewall::Address& first = from_x ? record.x : record.y;
  const firewall::Address& second = from_x ? record.y : record.x;
  const uint16_t first_port = from_x ? record.port_x : record.port_y;
  const uint16_t second_port = from_x ? record.port_y : record.port_x;
  const std::u16string details =
      record.protocol == 6 || record.protocol == 17
          ? common::FormatWideArgs(internal_->LoadString(kDetailsWithPorts), firewall::AddressText(first),
                                   firewall::PortText(first_port), firewall::AddressText(second),
                                   firewall::PortText(second_port))
          : common::FormatWideArgs(internal_->LoadString(kDetailsWithoutPorts), firewall::AddressText(first),
                                   firewall::AddressText(second));
  // %2 is replaced after %1, so any %1 inside the details is left as it is.
  sentence = common::ReplaceAll(sentence, u"%2", details, kLimit);
  // The opening string, the name and the sentence are joined by single spaces.
  return internal_->LoadString(kAlertOpening) + u" " + name + u" " + sentence;
}
