/*
 * Tells the user about an infected mail item reported by the traffic scanner component, using a
 * two-page critical popup. `Init` checks its inputs, registers the popup types, creates the group
 * and fetches the scanner plugin. It then creates a listener whose callback is `OnMessage` with
 * this object as context. `OnIgnisTrafficMessage` filters messages by module and method, checks
 * the data size and decodes the record. Only POP3 and SMTP records lead to `NotifyInfectedObject`,
 * which shows the popup with a handler carrying the record's event id. `UnInit` removes the
 * listener before releasing the group, types and plugin.
 */
#include "notifiers/threats/mail_scan_notifier.h"

#include <optional>
#include <string>
#include <utility>

#include "bus/message.h"
#include "common/exception_guard.h"
#include "common/logging.h"
#include "host/errors.h"
#include "host/serv_main.h"
#include "notifiers/threats/mail_scan_record.h"

namespace {

using mail_scan::EmailVirusinfo;
using popup::Text;

constexpr const char16_t* kInit = u"MailScanNotifier::Init";
constexpr const char16_t* kOnMessage = u"MailScanNotifier::OnIgnisTrafficMessage";

// Sizes at or above 2^31 bytes are refused, so 0x7FFFFFFF bytes is the largest blob decoded.
constexpr uint64_t kMaxBlobSize = 0x80000000;  // the record is read with 32-bit signed sizes

// The two pages differ only in their type and text string: 700 on the short page and 701 on the
// details page.
constexpr popup::Page MailPage(popup::TypeIndex type, uint32_t text) {
  return {.type = type,
          .handler = MailScanHandler::kPopupCode,
          .title = Text::String(702),
          .text = Text::String(text),
          .icon = popup::kIconCritical,
          .pairs = {{MailScanNotifier::kShort, MailScanNotifier::kDetails},
                    {MailScanNotifier::kDetails, MailScanNotifier::kDetails}},
          .link = Text::String(703),
          .timeout = 7};
}

// Shown even while the user is busy: the mail is infected now. The handle joins the group once shown.
constexpr popup::Popup kInfectedMailPopup{
    .type = MailScanNotifier::kShort,
    .pages = {MailPage(MailScanNotifier::kShort, 700), MailPage(MailScanNotifier::kDetails, 701)},
    .route = popup::Route::kDirect,
    .show_value = popup::kShowDefault,
    .group_join = popup::GroupJoin::kAfterShow};

}  // namespace

MailScanNotifier::~MailScanNotifier() = default;  // the group holder destroys a group still held

std::span<const popup::Popup> MailScanNotifier::Popups() {
  static constexpr popup::Popup kPopups[] = {kInfectedMailPopup};
  return kPopups;
}

uint32_t MailScanNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  const logging::tracer trace(kInit);
  // Both null inputs are reported with the same message and the same code.
  if (internal == nullptr || serv_main == nullptr) {
    logging::LogError(kInit, u"pServMain is nullptr");
    return winerr::kInvalidParameter;
  }
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) {
    logging::LogError(kInit, u"GetComponentManager return nullptr");
    return winerr::kGenFailure;
  }
  // These are set only after the checks pass. An early failure leaves `serv_main_` null, so
  // `UnInit` does nothing.
  serv_main_ = serv_main;
  internal_ = internal;
  popup::PopupController* controller = internal_->GetPopupController();
  types_.register_all(controller);
  group_.create(controller);
  // A nonzero code is a failure. `UnInit` then undoes the types and group, because `serv_main_` is
  // already set.
  if (const uint32_t code = qv::framework::get_plugin(components, kIgnisTrafficCommName, component_)) {
    logging::LogError(kInit, u"faile get pugin " + std::u16string(kIgnisTrafficCommName) + u" err=", code);
    UnInit();
    return code;
  }
  // Without a listener the notifier never hears of an infected mail; that is no reason to stop.
  listener_ = component_->create_listener();
  if (listener_ == nullptr) return winerr::kSuccess;
  // A nonzero code from set_callback is only logged, and Init still reports success.
  if (const uint32_t code = listener_->set_callback(&MailScanNotifier::OnMessage, this)) {
    logging::logger_stream(logging::kLevelWarning, kInit) << u"failed ignis traffic setupListener " << code;
  }
  return winerr::kSuccess;
}

uint32_t MailScanNotifier::UnInit() {
  const logging::tracer trace(u"MailScanNotifier::UnInit");
  // A call before a successful Init, or a second call, returns here at once because the field is
  // cleared at the end.
  if (serv_main_ == nullptr) return winerr::kSuccess;
  // Once the listener is removed no message is being handled: what follows touches nothing a
  // callback reads.
  if (listener_ != nullptr) component_->remove_listener(std::exchange(listener_, nullptr));
  group_.reset();
  types_.reset();
  // The plugin is released last, after the listener it made is gone.
  component_.reset();
  serv_main_ = nullptr;
  return winerr::kSuccess;
}

void MailScanNotifier::OnMessage(msgbus::imessage* message, void* context) {
  common::Guarded(kOnMessage, [&] { static_cast<MailScanNotifier*>(context)->OnIgnisTrafficMessage(message); });
}

void MailScanNotifier::OnIgnisTrafficMessage(msgbus::imessage* message) {
  // An absent module or method compares unequal to the constant and ends the call.
  if (msgbus::read_string(message, msgbus::keys::kModule) != ignis::kTrafficModule ||
      msgbus::read_string(message, msgbus::keys::kMethod) != ignis::kEmailInfectedItemMethod) {
    return;
  }
  logging::Printf(logging::kLevelDebug, kOnMessage, u"OnIgnisTrafficMessage email_infected_item");
  // A binary value the message does not have, or an empty one, reads as absent.
  const std::optional<std::span<const uint8_t>> data = msgbus::read_binary(message, msgbus::keys::kData);
  if (!data) {
    logging::LogError(kOnMessage, u"message has no data");
    return;
  }
  // The size is checked before decoding, because the record is read with 32-bit signed sizes.
  if (data->size() >= kMaxBlobSize) {
    logging::LogError(kOnMessage, u"data blob size exceeds max int value. can't be deserialized");
    return;
  }
  // The message's own block stays valid for the call; the reader copies what it keeps.
  const EmailVirusinfo record = mail_scan::ReadEmailVirusinfo(*data);
  // A record of an unknown version decodes as empty, so its source is 0 and it falls to kUnknown.
  // There it is logged with the data size and no popup is shown.
  switch (record.source) {
    case EmailVirusinfo::kPop3:
      logging::Printf(logging::kLevelDebug, kOnMessage, u"EmailVirusinfo::Source::POP3");
      NotifyInfectedObject(record);
      break;
    case EmailVirusinfo::kSmtp:
      logging::Printf(logging::kLevelDebug, kOnMessage, u"EmailVirusinfo::Source::SMTP");
      NotifyInfectedObject(record);
      break;
    case EmailVirusinfo::kUnknown:
      logging::logger_stream(logging::kLevelError, kOnMessage)
          << u"invalide data size = " << static_cast<uint64_t>(data->size()) << u", expected vaild data ";
      break;
    // Any other source value is logged at debug level only, and no popup is shown.
    default: logging::logger_stream(logging::kLevelDebug, kOnMessage) << u"VirusFound source=" << record.source;
  }
}

void MailScanNotifier::NotifyInfectedObject(const EmailVirusinfo& record) {
  static constexpr const char16_t* kFunction = u"MailScanNotifier::NotifyInfectedObject";
  const logging::tracer trace(kFunction);
  // No values are passed because both pages use fixed strings. The outcome is not checked.
  popup::BuildAndShow({*internal_, types_.all(), group_.get(), kFunction}, kInfectedMailPopup, {},
                      [&](const popup::Page&) -> popup::EventHandler* {
                        // The event id is copied into the handler, so the record need only live
                        // for this call.
                        return new MailScanHandler(internal_, record.event_id);
                      });
}
