/*
 * Carries the answers of the Wi-Fi adviser's popups back into the agent's network record. One
 * NetworkEventHandler class serves all five popup kinds; each derived constructor only binds a
 * table of AnswerFields that decides which answer slots a click writes, whether the VPN
 * application opens, and the name failures are logged under. Button and close callbacks read the
 * record from the shared WifiPopupData, write through it in place and report the result; the end
 * callback, or the destructor when no end callback came, sets the agent's popup_ended event.
 */
#include "notifiers/privacy/wifi_adviser_handlers.h"

#include <utility>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/vpn_app_helper.h"
#include "platform/event.h"

namespace wifi {
namespace {

using Answer = AnswerFields::Answer;
using Notifier = WifiAdviserNotifier;

// fields_ is a reference, so each table must have static storage like these; in the unsafe row,
// kNone writes no home or office slot, unsafe marks it answered, and opens_vpn lets button 0 start
// the VPN application.
constexpr AnswerFields kHomeFields{u"WifiAdviserNotifier::HomeNetworkEventHandler",
                                   Notifier::HomeNetworkEventHandler::kPopupCode, Answer::kHome, false, false};
constexpr AnswerFields kOfficeFields{u"WifiAdviserNotifier::OfficeNetworkEventHandler",
                                     Notifier::OfficeNetworkEventHandler::kPopupCode, Answer::kOffice, false, false};
constexpr AnswerFields kUnsafeFields{u"WifiAdviserNotifier::UnsafeNetworkEventHandler",
                                     Notifier::UnsafeNetworkEventHandler::kPopupCode, Answer::kNone, true, true};
constexpr AnswerFields kUnsafeHomeFields{u"WifiAdviserNotifier::UnsafeHomeNetworkEventHandler",
                                         Notifier::UnsafeHomeNetworkEventHandler::kPopupCode, Answer::kHome, true,
                                         false};
constexpr AnswerFields kUnsafeOfficeFields{u"WifiAdviserNotifier::UnsafeOfficeNetworkEventHandler",
                                           Notifier::UnsafeOfficeNetworkEventHandler::kPopupCode, Answer::kOffice, true,
                                           false};

}  // namespace

NetworkEventHandler::NetworkEventHandler(INotificationsInternal* internal, WifiDataPtr<WifiPopupData> data,
                                         const AnswerFields& fields)
    : PopupHandlerBase(internal, kNotifierCode, fields.popup_code), data_(std::move(data)), fields_(fields) {}

int NetworkEventHandler::OnButtonClicked(uint32_t button) {
  return common::Guarded(u"wifi::NetworkEventHandler::OnButtonClicked", 1, [&] {
    // Only ids 0 and 1 exist on these popups (see NetworkPopup), so any other id returns 1 without
    // writing or reporting.
    if (button > 1) return 1;
    std::optional<NetworkRecord> record = Record(u"OnButtonClicked");
    if (!record) return 1;
    // Worked case for the unsafe home popup and button 1: the home slot gets kAnswerSecondButton,
    // the unsafe slot gets kUnsafeAnswered, and no VPN is opened.
    WriteAnswer(*record, button == 0 ? wifi_record::kAnswerFirstButton : wifi_record::kAnswerSecondButton);
    // The helper logs its own failures; the user's answer stands either way.
    if (fields_.opens_vpn && button == 0) vpn_app_helper_t::Open();
    Report(kPopupResultInteracted);
    return 0;
  });
}

int NetworkEventHandler::OnCloseClicked() {
  common::Guarded(u"wifi::NetworkEventHandler::OnCloseClicked", [&] {
    std::optional<NetworkRecord> record = Record(u"OnCloseClicked");
    if (!record) return;
    WriteAnswer(*record, wifi_record::kAnswerClosed);
    Report(kPopupResultClosed);
  });
  // The result is 0 whether or not the answer could be written.
  return 0;
}

NetworkEventHandler::~NetworkEventHandler() {
  // end_told_ only keeps the destructor from repeating an end already sent; each OnEndNotification
  // call sets the event again.
  if (!end_told_) TellEnd();
}

void NetworkEventHandler::OnEndNotification() { TellEnd(); }

void NetworkEventHandler::TellEnd() {
  // Marked before the attempt, so a missing event or a failed SetEvent is not retried by the
  // destructor.
  end_told_ = true;
  common::Guarded(u"wifi::NetworkEventHandler::OnEndNotification", [&] {
    if (!data_ || data_->popup_ended == nullptr) return;
    if (!platform::SetEvent(data_->popup_ended)) {
      logging::LogError(Function(u"OnEndNotification"), u"Failed to set the popup's end event");
    }
  });
}

std::optional<NetworkRecord> NetworkEventHandler::Record(std::u16string_view operation) const {
  if (!data_) {
    logging::LogError(Function(operation), u"Invalid popup data");
    return std::nullopt;
  }
  if (data_->record == nullptr) {
    logging::LogError(Function(operation), u"Invalid user action data");
    return std::nullopt;
  }
  // The NetworkRecord views data_->record in place over wifi_record::kSize bytes, so answers
  // written through it land in the agent's memory.
  return NetworkRecord(NetworkRecord::Bytes(data_->record, wifi_record::kSize));
}

void NetworkEventHandler::WriteAnswer(NetworkRecord& record, uint32_t answer) const {
  // The enum makes the two checks exclusive; kNone skips both and leaves only the unsafe mark, if
  // the fields ask for it.
  if (fields_.answer == Answer::kHome) record.set_home_answer(answer);
  if (fields_.answer == Answer::kOffice) record.set_office_answer(answer);
  if (fields_.unsafe) record.set_unsafe_answer(wifi_record::kUnsafeAnswered);
}

std::u16string NetworkEventHandler::Function(std::u16string_view operation) const {
  // For example, the home handler logs an OnButtonClicked failure under
  // WifiAdviserNotifier::HomeNetworkEventHandler::OnButtonClicked.
  return std::u16string(fields_.name) + u"::" + std::u16string(operation);
}

}  // namespace wifi

// Each derived handler differs only in the fields it binds; its popup code reaches the base
// through fields.popup_code, which the tables take from the class's own kPopupCode.
WifiAdviserNotifier::HomeNetworkEventHandler::HomeNetworkEventHandler(INotificationsInternal* internal,
                                                                      WifiDataPtr<WifiPopupData> data)
    : NetworkEventHandler(internal, std::move(data), wifi::kHomeFields) {}

WifiAdviserNotifier::OfficeNetworkEventHandler::OfficeNetworkEventHandler(INotificationsInternal* internal,
                                                                          WifiDataPtr<WifiPopupData> data)
    : NetworkEventHandler(internal, std::move(data), wifi::kOfficeFields) {}

WifiAdviserNotifier::UnsafeNetworkEventHandler::UnsafeNetworkEventHandler(INotificationsInternal* internal,
                                                                          WifiDataPtr<WifiPopupData> data)
    : NetworkEventHandler(internal, std::move(data), wifi::kUnsafeFields) {}

WifiAdviserNotifier::UnsafeHomeNetworkEventHandler::UnsafeHomeNetworkEventHandler(INotificationsInternal* internal,
                                                                                  WifiDataPtr<WifiPopupData> data)
    : NetworkEventHandler(internal, std::move(data), wifi::kUnsafeHomeFields) {}

WifiAdviserNotifier::UnsafeOfficeNetworkEventHandler::UnsafeOfficeNetworkEventHandler(INotificationsInternal* internal,
                                                                                      WifiDataPtr<WifiPopupData> data)
    : NetworkEventHandler(internal, std::move(data), wifi::kUnsafeOfficeFields) {}
