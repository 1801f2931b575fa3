#pragma once
// The handler of the online-banking popup: button 1 starts the secure browser on the alert's site;
// any other button answers the protection with the user's decision. Called on the popup controller's
// threads; it touches only its own copy of the alert and the reply it was given.

#include <cstdint>
#include <span>

#include "common/popup_handler_base.h"
#include "notifiers/network/qel_alert.h"

class CQELAlertReply final : public PopupHandlerBase {
 public:
  static constexpr uint32_t kNotifierCode = 12;
  static constexpr uint32_t kPopupCode = 22;
  static constexpr uint32_t kStartButton = 1;
  static constexpr uint32_t kDecisionButton = 2;  // the one answered with decision 2

  // Sends a record to the protection; `context` is what the handler was given with it.
  using ReplyFn = void (*)(void* context, std::span<const uint8_t> record);

  CQELAlertReply(INotificationsInternal* internal, const CQELAlert& alert, ReplyFn reply, void* context)
      : PopupHandlerBase(internal, kNotifierCode, kPopupCode), alert_(alert), reply_(reply), context_(context) {}

  int OnButtonClicked(uint32_t button) override;

 private:
  const CQELAlert alert_;
  const ReplyFn reply_;  // null: no decision is sent
  void* const context_;
};
