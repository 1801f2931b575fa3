#pragma once
// One message of the bus: keyed values, a reply callback, references.
//
// Messages live in the library's MessageArena and their addresses are never reused while the library
// is loaded. The last release frees what the message holds (its values and its lock) and leaves a
// small husk whose reference count stays at zero, so that a later release of the same pointer is
// seen and counted instead of freeing anything twice, and any other call on it is counted and
// answered as for an empty message. The price is the husk's few dozen bytes per message ever made.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bus/msgbus.h"
#include "common/mutex.h"
#include "flush_tracker.h"

namespace orvane {

class DeliveryPool;

// The library's message counts (see orvane_diagnostics.h).
struct MessageCounts {
  std::atomic<uint64_t> live{0};
  std::atomic<uint64_t> acquired{0};
  std::atomic<uint64_t> over_released{0};
  std::atomic<uint64_t> used_after_release{0};
};

class Message final : public msgbus::imessage {
 public:
  // Holds one reference; counted live by the arena that makes it.
  Message(MessageCounts& counts, DeliveryPool& pool);
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  int32_t get_int32(const char* key) override;
  void set_int32(const char* key, int32_t value) override;
  const char* get_string(const char* key) override;
  void set_string(const char* key, const char* value) override;
  const void* get_binary(const char* key, uint32_t* size) override;
  void set_binary(const char* key, const void* data, uint32_t size) override;
  bool has(const char* key, uint32_t type) override;
  uint32_t reply(msgbus::imessage* reply) override;
  uint32_t commit() override;
  void add_ref() override;
  void release() override;
  void set_reply_callback(msgbus::message_callback callback, void* context) override;

  // For the library, called by a holder of a reference.
  // 0 when the message can be sent; 6 once released, 13 while not committed.
  uint32_t SendError();
  // Where deliveries of this message are counted for flush; replies to it are counted there too.
  void SetTicket(const FlushTicket& ticket);

 private:
  struct Value {
    uint32_t type = 0;
    int32_t number = 0;
    std::string bytes;  // a string's text (zero-terminated by std::string) or a binary block
  };

  // What a live message holds.
  struct Body {
    common::Mutex mutex;
    std::map<std::string, std::unique_ptr<Value>, std::less<>> values GUARDED_BY(mutex);
    // Values a key held before: getters' answers live as long as the message.
    std::vector<std::unique_ptr<Value>> replaced GUARDED_BY(mutex);
    bool committed GUARDED_BY(mutex) = false;
    msgbus::message_callback reply_callback GUARDED_BY(mutex) = nullptr;
    void* reply_context GUARDED_BY(mutex) = nullptr;
    FlushTicket ticket GUARDED_BY(mutex);
  };

  // Null, counted as a use after release, once the message is released.
  Body* LiveBody();
  void Set(const char* key, Value value);
  // The value of `key` when its type is one of `types` (kAnyType: any), or null. Values never
  // change once stored, so the answer may be read without the lock.
  const Value* Find(const char* key, uint32_t types);

  MessageCounts& counts_;
  DeliveryPool& pool_;
  std::atomic<uint32_t> references_{1};
  std::unique_ptr<Body> body_;
};

}  // namespace orvane
