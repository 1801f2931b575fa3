/*
 * Listens on a bus channel for popup requests from the traffic-inspection service and shows a
 * critical web-threat popup for each one that passes the checks. `Init` registers the popup types,
 * creates the handle group, opens the channel and subscribes `OnMessage` with this object as
 * context. `msgbusCallback` accepts a message only when its header, sender and method match. It
 * then decodes the payload and checks the session, and each popup it shows gets a new
 * `AppVirusHandler`. `UnInit` closes the subscription before it clears `internal_` and releases
 * the group and types, so a callback that starts late finds no hub and returns.
 */
#include "notifiers/threats/http_notifier.h"

#include <optional>

#include "bus/bus.h"
#include "bus/message.h"
#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/text_utils.h"
#include "host/errors.h"
#include "notifiers/threats/http_popup_payload.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/session.h"

namespace {

using popup::Text;

constexpr const char16_t* kCallback = u"HttpNotifier::msgbusCallback";

// The longest host program path whose file name the client's name carries.
constexpr size_t kMaxPath = 260;

// The title and text (values 0 and 1) are the service's own.
constexpr popup::Popup kWebThreatPopup{.type = HttpNotifier::kWebPopup,
                                 .pages = {{.type = HttpNotifier::kWebPopup,
                                            .handler = AppVirusHandler::kPopupCode,
                                            .title = Text::Value(0),
                                            .text = Text::Value(1),
                                            .icon = popup::kIconCritical,
                                            .link = Text::String(803),
                                            .timeout = 7}},
                                 .route = popup::Route::kDirect,
                                 .show_value = popup::kShowDefault};

// The values every request of the service carries; a message without one of them is not a request.
struct Header {
  std::string method;
  std::string message_type;
  std::string sender;
  std::string destination;
  int32_t pid = 0;
};

std::optional<Header> ReadHeader(msgbus::imessage* message) {
  using namespace msgbus::keys;
  // An absent module compares unequal to the literal, so a message without one is rejected as
  // well.
  if (msgbus::read_string(message, kModule) != "ignis.traffic") return std::nullopt;
  std::optional<std::string> method = msgbus::read_string(message, kMethod);
  std::optional<std::string> message_type = msgbus::read_string(message, kMessageType);
  std::optional<std::string> sender = msgbus::read_string(message, kSender);
  std::optional<std::string> destination = msgbus::read_string(message, kDestination);
  const std::optional<int32_t> pid = msgbus::read_int32(message, kMessagePid);
  // A message missing any one of the five values yields no header.
  if (!method || !message_type || !sender || !destination || !pid) return std::nullopt;
  return Header{std::move(*method), std::move(*message_type), std::move(*sender), std::move(*destination), *pid};
}

}  // namespace

HttpNotifier::~HttpNotifier() = default;  // the group holder destroys a group still held

std::span<const popup::Popup> HttpNotifier::Popups() {
  static constexpr popup::Popup kPopups[] = {kWebThreatPopup};
  return kPopups;
}

std::u16string HttpNotifier::ClientName() {
  uint32_t error = 0;
  const std::u16string path = platform::ExecutablePath(&error);
  // The check uses the path's length in UTF-16 units.
  const std::u16string_view file = path.size() <= kMaxPath ? common::FileNamePart(path) : std::u16string_view();
  return std::u16string(file) + u":" + common::ToDecimal(uint64_t{platform::CurrentProcessId()});
}

uint32_t HttpNotifier::Init(INotificationsInternal* internal, IServMain* /*serv_main*/) {
  static constexpr const char16_t* kFunction = u"HttpNotifier::Init";
  const logging::tracer trace(kFunction);
  internal_ = internal;
  // With a null hub, no types or group are registered, but the bus client is still made. Its
  // callbacks return at once because `internal_` stays null.
  if (internal != nullptr) {
    popup::PopupController* controller = internal->GetPopupController();
    types_.register_all(controller);
    group_.create(controller);
  }
  client_name_ = ClientName();
  CreateBusClient();
  logging::Printf(logging::kLevelInfo, kFunction, u"[ brenwick.dll ] ignis.traffic.msgbus: {%S,%u}%p", kChannel,
                  platform::CurrentProcessId(), static_cast<void*>(client_.get()));
  // `client_` is empty when the bus or channel could not be had. Init still reports success and
  // then receives nothing.
  if (client_) {
    logging::Printf(logging::kLevelDebug, kFunction, u"bus client %s", client_name_.c_str());
    msgbus::subscribe(client_, &HttpNotifier::OnMessage, this);
  }
  return winerr::kSuccess;
}

void HttpNotifier::CreateBusClient() {
  msgbus::ibus* bus = msgbus::open_bus(nullptr);
  if (bus == nullptr) return;
  msgbus::ibus_core* core = bus->core();
  // The result of open_channel is ignored, and only a null from get_channel stops the client from
  // being made.
  core->open_channel(kChannel);  // the channel may exist all the same: get_channel tells
  msgbus::ichannel* channel = core->get_channel(kChannel);
  if (channel != nullptr) client_ = msgbus::make_subscription({bus, channel});
}

uint32_t HttpNotifier::UnInit() {
  const logging::tracer trace(u"HttpNotifier::UnInit");
  // Once the subscription is closed no callback runs; a message that comes later finds no hub.
  client_.close();
  // This is cleared only after the subscription is closed, as the callback relies on that order.
  internal_ = nullptr;
  // The popup types go with the notifier's popups, so that none stays registered with the controller.
  group_.reset();
  types_.reset();
  return winerr::kSuccess;
}

void HttpNotifier::OnMessage(msgbus::imessage* message, void* context) {
  // `context` is the `this` passed to subscribe in `Init`. The guard keeps an exception from
  // leaving the bus's delivery thread.
  common::Guarded(kCallback, [&] { static_cast<HttpNotifier*>(context)->msgbusCallback(message); });
}

void HttpNotifier::msgbusCallback(msgbus::imessage* message) {
  // The hub is loaded once, so the whole message is handled with one pointer even if `UnInit`
  // clears the member meanwhile.
  INotificationsInternal* internal = internal_;
  if (internal == nullptr) return;
  const std::optional<Header> header = ReadHeader(message);
  // The sender must equal kSender exactly, and a message from anyone else is dropped silently.
  if (!header || header->sender != kSender) return;
  if (header->method != kPopupMethod) return;
  const std::optional<std::span<const uint8_t>> data = msgbus::read_binary(message, msgbus::keys::kMessageData);
  // Missing data becomes an empty span. That cannot hold the signature, so the payload reads as
  // nothing.
  const std::optional<http_traffic::PopupPayload> payload =
      http_traffic::ReadPopupPayload(data.value_or(std::span<const uint8_t>()));
  if (!payload) return;

  uint32_t error = 0;
  // When the session lookup fails, the warning below is logged and the popup is still shown.
  const std::optional<uint32_t> session = platform::CurrentProcessSessionId(&error);
  if (!session) {
    // Better a popup in a session that may not be the user's than a threat the user never hears of.
    logging::logger_stream(logging::kLevelWarning, kCallback)
        << u"ignis.traffic.msgbus: ProcessIdToSessionId failed. getlasterror=" << error
        << u". msg={'ignistraffic.msg-popup'}";
  } else if (*session != payload->session_id) {
    logging::Printf(logging::kLevelInfo, kCallback, u"ignis.traffic.msgbus: !SESSION_ID. msg={'ignistraffic.msg-popup'}");
    return;
  }

  const popup::Shown shown = popup::BuildAndShow(
      {*internal, types_.all(), group_.get(), kCallback}, kWebThreatPopup, {payload->title, payload->text},
      [internal](const popup::Page&) -> popup::EventHandler* { return new AppVirusHandler(internal); });
  // Only a refused popup skips the info log; any other outcome counts as shown.
  if (shown.outcome == popup::Outcome::kRefused) return;
  logging::Printf(logging::kLevelInfo, kCallback, u"[ brenwick.dll] ignis.traffic.msgbus: msg={'ignistraffic.msg-popup'}");
}
