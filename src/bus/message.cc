/*
 * Typed readers over imessage, and the message factory. Each reader first checks presence and type
 * through has_value, so a value of another type reads as absent rather than as the getter's 0 or
 * null.
 */
#include "bus/message.h"

namespace msgbus {
namespace {

bool has_value(imessage* message, const char* key, value_type type) {
  return message != nullptr && key != nullptr && *key != '\0' && message->has(key, type);
}

}  // namespace

std::optional<std::string> read_string(imessage* message, const char* key) {
  if (!has_value(message, key, kStringType)) return std::nullopt;
  const char* value = message->get_string(key);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<int32_t> read_int32(imessage* message, const char* key) {
  if (!has_value(message, key, kInt32Type)) return std::nullopt;
  return message->get_int32(key);
}

std::optional<std::span<const uint8_t>> read_binary(imessage* message, const char* key) {
  if (!has_value(message, key, kBinaryType)) return std::nullopt;
  uint32_t size = 0;
  const void* data = message->get_binary(key, &size);
  // A block that is present but has zero length is reported as absent, like a missing one.
  if (data == nullptr || size == 0) return std::nullopt;
  return std::span<const uint8_t>(static_cast<const uint8_t*>(data), size);
}

message_ptr acquire_message(ibus* bus) {
  if (bus == nullptr) return {};
  ibus_core* core = bus->core();
  // A bus with no core gives an empty holder instead of a null dereference.
  return message_ptr(core != nullptr ? core->acquire_message(0) : nullptr);
}

}  // namespace msgbus
