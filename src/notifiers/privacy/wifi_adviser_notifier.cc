/*
 * Connects the Wi-Fi agent to the popup controller. Init gets the agent plugin, registers the five
 * popup types, creates a handle group and only then subscribes OnWifiEvent, so no network arrives
 * before the types and group exist; UnInit undoes this, unsubscribing first. Each delivered record
 * goes from OnWifiEvent to OnNetwork, which picks a show method from the record's home, office and
 * unsafe flags; each show method hands Show a PopupChoice, and Show picks the page by unsafe
 * reason, fills in the network name and gives the controller a handler holding the record. The
 * pages themselves are constexpr tables built by NetworkPopup.
 */
#include "notifiers/privacy/wifi_adviser_notifier.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "host/errors.h"
#include "host/serv_main.h"
#include "notifiers/privacy/wifi_adviser_handlers.h"
#include "notifiers/privacy/wifi_network_record.h"
#include "notifiers/privacy/wifi_security_type.h"

namespace {

using popup::Text;
using enum WifiAdviserNotifier::PopupType;
using Notifier = WifiAdviserNotifier;

// What a network without a name is called in the texts.
constexpr uint32_t kUnnamedNetwork = 518;

// One page: a title, a text that is a format with the network's name (value 0), two buttons, the
// second the default.
constexpr popup::Popup NetworkPopup(popup::TypeIndex type, uint32_t popup_code, uint32_t title, uint32_t text,
                                    uint32_t first_button, uint32_t second_button, const char16_t* icon) {
  // Button ids 0 and 1 are the only ids the handlers' OnButtonClicked accepts; the page's handler
  // field is the popup code the matching handler class declares.
  return {.type = type,
          .pages = {{.type = type,
                     .handler = popup_code,
                     .title = Text::String(title),
                     .text = Text::FormattedString(text),
                     .icon = icon,
                     .buttons = {{0, Text::String(first_button), false}, {1, Text::String(second_button), true}}}},
          .route = popup::Route::kDiscardWhileBusy};
}

// The numbers after the handler code are string ids for the title, text, first button and second
// button; home and unsafe-home pages share buttons 512 and 513, office and unsafe-office pages
// share 514 and 515.
constexpr popup::Popup kHomePopup =
    NetworkPopup(kHome, Notifier::HomeNetworkEventHandler::kPopupCode, 519, 520, 512, 513, popup::kIconInformative);
constexpr popup::Popup kOfficePopup =
    NetworkPopup(kOffice, Notifier::OfficeNetworkEventHandler::kPopupCode, 521, 522, 514, 515, popup::kIconInformative);
// The unsafe network by reason: an open network or a weakly secured one (reason 0), a risk found on it
// (reason 1).
constexpr popup::Popup kOpenNetworkPopup =
    NetworkPopup(kUnsafe, Notifier::UnsafeNetworkEventHandler::kPopupCode, 523, 524, 516, 517, popup::kIconCritical);
// Same type and handler as the open-network page; PopupChoice picks between the two by the
// record's security type.
constexpr popup::Popup kWeakNetworkPopup =
    NetworkPopup(kUnsafe, Notifier::UnsafeNetworkEventHandler::kPopupCode, 525, 526, 516, 517, popup::kIconCritical);
constexpr popup::Popup kRiskyNetworkPopup =
    NetworkPopup(kUnsafe, Notifier::UnsafeNetworkEventHandler::kPopupCode, 527, 528, 516, 517, popup::kIconWarn);
// The home pages for reasons 0 and 1 share every string and differ only in icon; the office pair
// below does the same.
constexpr popup::Popup kUnsafeHomePopup = NetworkPopup(kUnsafeHome, Notifier::UnsafeHomeNetworkEventHandler::kPopupCode,
                                                       529, 530, 512, 513, popup::kIconCritical);
constexpr popup::Popup kRiskyHomePopup = NetworkPopup(kUnsafeHome, Notifier::UnsafeHomeNetworkEventHandler::kPopupCode,
                                                      529, 530, 512, 513, popup::kIconWarn);
constexpr popup::Popup kUnsafeOfficePopup = NetworkPopup(
    kUnsafeOffice, Notifier::UnsafeOfficeNetworkEventHandler::kPopupCode, 531, 532, 514, 515, popup::kIconCritical);
constexpr popup::Popup kRiskyOfficePopup = NetworkPopup(
    kUnsafeOffice, Notifier::UnsafeOfficeNetworkEventHandler::kPopupCode, 531, 532, 514, 515, popup::kIconWarn);

// A text of the record as the popup uses it: a string that cannot be read is logged and counts as
// empty.
std::u16string ReadText(const wifi::RecordText& text, const char16_t* what, const char16_t* function) {
  // An invalid RecordText carries empty text, so an unreadable name becomes the unnamed-network
  // string and an unreadable security type classes as unknown.
  if (!text.valid) {
    logging::Printf(logging::kLevelError, function,
                    u"The network record's %s is not a readable string (size %I64u, capacity %I64u)", what, text.size,
                    text.capacity);
  }
  return text.text;
}

}  // namespace

// The popup a show operation shows for a record: always the same one, or one by the record's unsafe
// reason (and, for reason 0, by whether the network is open).
struct WifiAdviserNotifier::PopupChoice {
  const popup::Popup* popup = nullptr;  // the same for every record
  const popup::Popup* reason_0 = nullptr;
  const popup::Popup* reason_0_open = nullptr;  // reason 0 and an open network; null: as any other
  const popup::Popup* reason_1 = nullptr;

  // Null, logged under `function`, when the reason says the network is safe.
  const popup::Popup* For(const wifi::NetworkRecord& record, const char16_t* function) const {
    // Set for home and office, whose page is used whatever the unsafe reason says.
    if (popup != nullptr) return popup;
    switch (record.unsafe_reason()) {
      case 0: {
        // The unsafe home and office choices leave reason_0_open null, so they never read the
        // security type.
        if (reason_0_open == nullptr) return reason_0;
        const std::u16string type = ReadText(record.security_type(), u"security type", function);
        // Example: security type "Open" gives the open page; "WPA2PSK", an empty string or an
        // unreadable one gives the weak page.
        return wifi::ClassOfSecurityType(type) == wifi::SecurityClass::kOpen ? reason_0_open : reason_0;
      }
      case 1: return reason_1;
      // Reasons 2 and above show nothing, and Show returns before it makes a handler.
      default:
        logging::LogError(function, u"Attempting to display an 'unsafe network' popup for a safe network");
        return nullptr;
    }
  }
};

std::span<const popup::Popup> WifiAdviserNotifier::Popups() {
  // Nine pages for five types: the unsafe type appears three times, and the unsafe home and unsafe
  // office types twice each.
  static constexpr popup::Popup kPopups[] = {kHomePopup,        kOfficePopup,       kOpenNetworkPopup,
                                             kWeakNetworkPopup, kRiskyNetworkPopup, kUnsafeHomePopup,
                                             kRiskyHomePopup,   kUnsafeOfficePopup, kRiskyOfficePopup};
  return kPopups;
}

WifiAdviserNotifier::~WifiAdviserNotifier() {
  const logging::tracer trace(u"WifiAdviserNotifier::~WifiAdviserNotifier");
}

uint32_t WifiAdviserNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"WifiAdviserNotifier::Init";
  const logging::tracer trace(kFunction);
  // Every failure path runs UnInit, which copes with a partial setup: while internal_ is still
  // null it skips the group and types.
  const auto fail = [this](uint32_t code) {
    UnInit();
    return code;
  };

  if (internal == nullptr || serv_main == nullptr) {
    // %X takes 32 bits: the pointers' low halves are printed.
    logging::Printf(logging::kLevelError, kFunction, u"Invalid parameter(s): notificationsInternal=%X, servMain=%X",
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(internal)),
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(serv_main)));
    return fail(winerr::kGenFailure);
  }
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) {
    logging::LogError(kFunction, u"Invalid component manager handle");
    return fail(winerr::kGenFailure);
  }
  // A nonzero code from the plugin lookup is returned to the caller unchanged.
  if (const uint32_t code = agent_.get(components, kWifiAgentPluginName)) {
    logging::Printf(logging::kLevelError, kFunction,
                    u"qv::framework::get_plugin<IWifiAgentPlugin>(%s) failed with error %d", kWifiAgentPluginName,
                    code);
    return fail(code);
  }
  // Must be set before InitializePopupTypes, which does nothing while internal_ is null.
  internal_ = internal;
  InitializePopupTypes();
  if (!group_.create(internal_->GetPopupController())) {
    logging::LogError(kFunction, u"popup::PopupController::CreateHandleGroup failed");
    return fail(winerr::kGenFailure);
  }
  // Subscribed last, with the notifier as the context that OnWifiEvent casts back; a failure here
  // undoes the group and types through UnInit.
  if (const uint32_t code = agent_.subscribe(&IWifiAgentPlugin::RegisterCallback, &IWifiAgentPlugin::UnregisterCallback,
                                             &WifiAdviserNotifier::OnWifiEvent, static_cast<void*>(this))) {
    logging::LogError(kFunction, u"IWifiAgentPlugin::Register failed");
    return fail(code);
  }
  // What the agent does with it is its own affair; nothing depends on its answer.
  agent_->ClientReady();
  return winerr::kSuccess;
}

uint32_t WifiAdviserNotifier::UnInit() {
  const logging::tracer trace(u"WifiAdviserNotifier::UnInit");
  // Once this returns no network is delivered or being delivered; popups still up keep their own
  // references to the agent's objects.
  agent_.unsubscribe();
  // internal_ is non-null only once Init got past the plugin lookup, the point from which the
  // types and group may exist.
  if (internal_ != nullptr) {
    group_.reset();
    UninitializePopupTypes();
    internal_ = nullptr;
  }
  // The plugin reference is dropped last, after the unsubscribe that needed it.
  agent_.reset();
  return winerr::kSuccess;
}

void WifiAdviserNotifier::InitializePopupTypes() {
  if (internal_ == nullptr) {
    logging::LogError(u"WifiAdviserNotifier::InitializePopupTypes", u"Invalid notifications internal instance handle");
    return;
  }
  // Show later passes types_.all() and the group to the popup builder.
  types_.register_all(internal_->GetPopupController());
}

void WifiAdviserNotifier::UninitializePopupTypes() {
  if (internal_ == nullptr) {
    logging::LogError(u"WifiAdviserNotifier::UninitializePopupTypes",
                      u"Invalid notifications internal instance handle");
    return;
  }
  types_.reset();
}

void WifiAdviserNotifier::OnWifiEvent(WifiDataPtr<WifiPopupData> data, void* context) {
  static constexpr const char16_t* kFunction = u"WifiAdviserNotifier::OnWifiEvent";
  common::Guarded(kFunction, [&] {
    const logging::tracer trace(kFunction);
    // context is the notifier pointer given at subscription; a null one is logged and the record
    // dropped.
    if (context == nullptr) {
      logging::LogError(kFunction, u"Invalid context");
      return;
    }
    static_cast<WifiAdviserNotifier*>(context)->OnNetwork(std::move(data));
  });
}

void WifiAdviserNotifier::OnNetwork(WifiDataPtr<WifiPopupData> data) {
  // Logs under OnWifiEvent's name, the callback it runs for.
  static constexpr const char16_t* kFunction = u"WifiAdviserNotifier::OnWifiEvent";
  if (!data) {
    logging::LogError(kFunction, u"Invalid popup data");
    return;
  }
  if (data->record == nullptr) {
    logging::LogError(kFunction, u"Invalid user action data");
    return;
  }
  // Only the flag bytes are read here, and a flag counts only when its byte is exactly 1, so a
  // byte of 2 counts as unset.
  const wifi::NetworkRecord record(wifi::NetworkRecord::Bytes(data->record, wifi_record::kSize));
  // Home wins over office; an unsafe network of neither kind gets the plain unsafe popup.
  const bool unsafe = record.unsafe();
  // Example: home byte 1, office byte 1 and unsafe byte 0 give the home popup; all three 0 show
  // nothing.
  if (record.home()) {
    if (unsafe) {
      ShowWifiAdviserPopup_UnsafeHomeNetwork(data);
    } else {
      ShowWifiAdviserPopup_HomeNetwork(data);
    }
  } else if (record.office()) {
    if (unsafe) {
      ShowWifiAdviserPopup_UnsafeOfficeNetwork(data);
    } else {
      ShowWifiAdviserPopup_OfficeNetwork(data);
    }
  } else if (unsafe) {
    ShowWifiAdviserPopup_UnsafeNetwork(data);
  }
}

void WifiAdviserNotifier::ShowWifiAdviserPopup_HomeNetwork(WifiDataPtr<WifiPopupData> data) {
  static constexpr const char16_t* kFunction = u"WifiAdviserNotifier::ShowWifiAdviserPopup_HomeNetwork";
  const logging::tracer trace(kFunction);
  // The home page is shown whatever the record's unsafe reason; the office method does the same
  // with its page.
  Show<HomeNetworkEventHandler>(kFunction, std::move(data), {.popup = &kHomePopup});
}

void WifiAdviserNotifier::ShowWifiAdviserPopup_OfficeNetwork(WifiDataPtr<WifiPopupData> data) {
  static constexpr const char16_t* kFunction = u"WifiAdviserNotifier::ShowWifiAdviserPopup_OfficeNetwork";
  const logging::tracer trace(kFunction);
  Show<OfficeNetworkEventHandler>(kFunction, std::move(data), {.popup = &kOfficePopup});
}

void WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeNetwork(WifiDataPtr<WifiPopupData> data) {
  static constexpr const char16_t* kFunction = u"WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeNetwork";
  const logging::tracer trace(kFunction);
  // Only this choice splits reason 0 by security type, into the open and weak pages.
  Show<UnsafeNetworkEventHandler>(
      kFunction, std::move(data),
      {.reason_0 = &kWeakNetworkPopup, .reason_0_open = &kOpenNetworkPopup, .reason_1 = &kRiskyNetworkPopup});
}

void WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeHomeNetwork(WifiDataPtr<WifiPopupData> data) {
  static constexpr const char16_t* kFunction = u"WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeHomeNetwork";
  const logging::tracer trace(kFunction);
  Show<UnsafeHomeNetworkEventHandler>(kFunction, std::move(data),
                                      {.reason_0 = &kUnsafeHomePopup, .reason_1 = &kRiskyHomePopup});
}

void WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeOfficeNetwork(WifiDataPtr<WifiPopupData> data) {
  static constexpr const char16_t* kFunction = u"WifiAdviserNotifier::ShowWifiAdviserPopup_UnsafeOfficeNetwork";
  const logging::tracer trace(kFunction);
  Show<UnsafeOfficeNetworkEventHandler>(kFunction, std::move(data),
                                        {.reason_0 = &kUnsafeOfficePopup, .reason_1 = &kRiskyOfficePopup});
}

template <class Handler>
void WifiAdviserNotifier::Show(const char16_t* function, WifiDataPtr<WifiPopupData> data, const PopupChoice& choice) {
  // These checks repeat OnNetwork's because the show methods are public and can be called without
  // it.
  if (!data) {
    logging::LogError(function, u"Invalid parameter");
    return;
  }
  if (internal_ == nullptr) {
    logging::LogError(function, u"Invalid notifications internal instance handle");
    return;
  }
  if (data->record == nullptr) {
    logging::LogError(function, u"Invalid user action data");
    return;
  }
  const wifi::NetworkRecord record(wifi::NetworkRecord::Bytes(data->record, wifi_record::kSize));
  // The page is chosen before the handler exists, so a reason other than 0 or 1 returns with
  // nothing to clean up.
  const popup::Popup* popup = choice.For(record, function);
  if (popup == nullptr) return;
  std::u16string name = ReadText(record.name(), u"network name", function);
  // An empty name, whether read as empty or unreadable, is replaced by the unnamed-network string.
  if (name.empty()) name = internal_->LoadString(kUnnamedNetwork);
  // The controller owns the handler once it is set on the page; until then it is ours.
  std::unique_ptr<popup::EventHandler> handler(new (std::nothrow) Handler(internal_, std::move(data)));
  // new (std::nothrow) gives null on a failed allocation instead of throwing, and the show ends
  // here with a log.
  if (handler == nullptr) {
    logging::LogError(function, u"Invalid event handler handle");
    return;
  }
  // {name} supplies value 0 of the page's formatted text. If the builder never calls the page
  // callback, the unique_ptr deletes the handler at return, and the handler's destructor sets the
  // agent's end event.
  const popup::Shown shown = popup::BuildAndShow({*internal_, types_.all(), group_.get(), function}, *popup, {name},
                                                 [&](const popup::Page&) { return handler.release(); });
  // Only kRefused is logged; other outcomes pass without a message.
  if (shown.outcome == popup::Outcome::kRefused) logging::LogError(function, u"Invalid popup handle");
}
