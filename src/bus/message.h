#pragma once
// Bus messages as this module writes and reads them: the keys it uses, typed readers that treat a
// value of another type as absent, and a holder of one message reference.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "bus/msgbus.h"

namespace msgbus {

namespace keys {
inline constexpr const char* kModule = "module";
inline constexpr const char* kMethod = "method";
inline constexpr const char* kAsyncResponseToken = "async_send_response_token";
inline constexpr const char* kData = "data";
inline constexpr const char* kAlertToken = "alert_token";
inline constexpr const char* kAlertResult = "alert_result";
inline constexpr const char* kReturn = "return";
inline constexpr const char* kMessageType = "message.type";
inline constexpr const char* kSender = "sender";
inline constexpr const char* kDestination = "destination";
inline constexpr const char* kMessagePid = "message.pid";
inline constexpr const char* kMessageData = "message.data";
inline constexpr const char* kMessageReplyError = "message.reply.error";
inline constexpr const char* kSource = "source";
inline constexpr const char* kOnlineBankingType = "onlinebankingmsg-msgType";
inline constexpr const char* kOnlineBankingEncapType = "onlinebankingmsg-encapMsgType";
inline constexpr const char* kOnlineBankingData = "onlinebankingmsg-messagedata";
}  // namespace keys

// The string `key` of `message` as an owned copy; nothing when the message is null, the key is empty,
// or the value is absent or of another type.
std::optional<std::string> read_string(imessage* message, const char* key);
// The 32-bit integer `key`; nothing when absent or of another type.
std::optional<int32_t> read_int32(imessage* message, const char* key);
// The binary block `key`, borrowed from the message; nothing when absent, of another type, or empty.
std::optional<std::span<const uint8_t>> read_binary(imessage* message, const char* key);

// One reference on a message, given back exactly once when emptied.
class message_ptr {
 public:
  message_ptr() = default;
  explicit message_ptr(imessage* message) : message_(message) {}
  message_ptr(message_ptr&& other) noexcept : message_(std::exchange(other.message_, nullptr)) {}
  message_ptr& operator=(message_ptr&& other) noexcept {
    if (this != &other) {
      reset();
      message_ = std::exchange(other.message_, nullptr);
    }
    return *this;
  }
  message_ptr(const message_ptr&) = delete;
  message_ptr& operator=(const message_ptr&) = delete;
  ~message_ptr() { reset(); }

  void reset() {
    if (message_ != nullptr) std::exchange(message_, nullptr)->release();
  }
  imessage* get() const { return message_; }
  imessage* operator->() const { return message_; }
  explicit operator bool() const { return message_ != nullptr; }

 private:
  imessage* message_ = nullptr;
};

// A new message of `bus`; empty when the bus makes none.
message_ptr acquire_message(ibus* bus);

}  // namespace msgbus
