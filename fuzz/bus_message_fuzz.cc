// Untrusted bus messages: keyed values of any type (or a type the key does not have), read by the
// typed readers and, as a firewall alert question, decoded. No reader may take a value of another
// type, go outside a block or keep a pointer the message did not give.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bus/message.h"
#include "notifiers/network/firewall_alert_record.h"

namespace {

// A message whose values the fuzzer chose; it answers like the bus library's messages, and traps
// when a reader asks for a value without checking its type first.
class FuzzedMessage final : public msgbus::imessage {
 public:
  struct Value {
    uint32_t type = 0;
    int32_t number = 0;
    std::string bytes;
  };
  std::map<std::string, Value> values;

  int32_t get_int32(const char* key) override { return Checked(key, msgbus::kInt32Type).number; }
  void set_int32(const char*, int32_t) override {}
  const char* get_string(const char* key) override { return Checked(key, msgbus::kStringType).bytes.c_str(); }
  void set_string(const char*, const char*) override {}
  const void* get_binary(const char* key, uint32_t* size) override {
    const Value& value = Checked(key, msgbus::kBinaryType);
    *size = static_cast<uint32_t>(value.bytes.size());
    return value.bytes.empty() ? nullptr : value.bytes.data();
  }
  void set_binary(const char*, const void*, uint32_t) override {}
  bool has(const char* key, uint32_t type) override {
    const auto found = values.find(key);
    return found != values.end() && (type == msgbus::kAnyType || found->second.type == type);
  }
  uint32_t reply(imessage*) override { return 0; }
  uint32_t commit() override { return 0; }
  void add_ref() override {}
  void release() override {}
  void set_reply_callback(msgbus::message_callback, void*) override {}

 private:
  const Value& Checked(const char* key, uint32_t type) {
    if (!has(key, type)) __builtin_trap();  // read without asking
    return values.at(key);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzedMessage message;
  static const char* const kKeys[] = {msgbus::keys::kModule,
                                      msgbus::keys::kMethod,
                                      msgbus::keys::kData,
                                      msgbus::keys::kAlertToken,
                                      msgbus::keys::kAsyncResponseToken,
                                      ""};
  const size_t count = input.ConsumeIntegralInRange<size_t>(0, 8);
  for (size_t i = 0; i < count; ++i) {
    const char* key = kKeys[input.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)];
    FuzzedMessage::Value value;
    value.type = input.PickValueInArray({msgbus::kInt32Type, msgbus::kStringType, msgbus::kBinaryType});
    value.number = input.ConsumeIntegral<int32_t>();
    value.bytes =
        value.type == msgbus::kStringType ? input.ConsumeRandomLengthString(64) : input.ConsumeRandomLengthString(512);
    message.values[key] = std::move(value);
  }
  for (const char* key : kKeys) {
    msgbus::read_string(&message, key);
    msgbus::read_int32(&message, key);
    if (const auto block = msgbus::read_binary(&message, key)) {
      if (block->empty()) __builtin_trap();
      firewall::ParseAlertRecord(*block);
    }
  }
  return 0;
}
