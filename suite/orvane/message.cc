/*
 * Implements a message's values, commit, reply and reference count. Nearly every call goes through
 * LiveBody first, which refuses a released message. Values sit in a Body under its lock and are
 * never freed while it lives. Commit freezes values and the reply callback, and reply queues an
 * answer to that callback on the delivery pool under the same flush root. The last release frees
 * the Body and keeps the husk.
 */
#include "message.h"

#include <utility>

#include "delivery_pool.h"
#include "host/errors.h"
#include "no_throw.h"

namespace orvane {

using msgbus::kAnyType;
using msgbus::kBinaryType;
using msgbus::kInt32Type;
using msgbus::kStringType;

Message::Message(MessageCounts& counts, DeliveryPool& pool)
    : counts_(counts), pool_(pool), body_(std::make_unique<Body>()) {}

Message::Body* Message::LiveBody() {
  // The acquire load pairs with the acq_rel decrement in release.
  if (references_.load(std::memory_order_acquire) == 0) {
    ++counts_.used_after_release;
    return nullptr;
  }
  return body_.get();
}

void Message::Set(const char* key, Value value) {
  Body* body = LiveBody();
  if (body == nullptr || key == nullptr) return;
  NoThrow([&] {
    // The value is built before the lock is taken, so the lock covers only the map. Once the
    // message is committed, the new value is simply dropped.
    auto stored = std::make_unique<Value>(std::move(value));
    common::MutexLock lock(body->mutex);
    if (body->committed) return;
    auto [it, inserted] = body->values.try_emplace(key);
    // Example: a pointer from get_string("k") stays readable after set_string("k", "x"), because
    // the old Value only moves here.
    if (!inserted) body->replaced.push_back(std::move(it->second));
    it->second = std::move(stored);
  });
}

const Message::Value* Message::Find(const char* key, uint32_t types) {
  Body* body = LiveBody();
  if (body == nullptr || key == nullptr) return nullptr;
  common::MutexLock lock(body->mutex);
  const auto it = body->values.find(std::string_view(key));
  if (it == body->values.end()) return nullptr;
  const Value* value = it->second.get();
  // `types` is a bit mask: kAnyType accepts every value, and otherwise any shared bit matches.
  return types == kAnyType || (value->type & types) != 0 ? value : nullptr;
}

int32_t Message::get_int32(const char* key) {
  const Value* value = Find(key, kInt32Type);
  // A missing or differently typed key reads as 0, just like a stored 0; has tells the two apart.
  return value != nullptr ? value->number : 0;
}

void Message::set_int32(const char* key, int32_t value) { Set(key, Value{.type = kInt32Type, .number = value}); }

const char* Message::get_string(const char* key) {
  const Value* value = Find(key, kStringType);
  return value != nullptr ? value->bytes.c_str() : nullptr;
}

void Message::set_string(const char* key, const char* value) {
  // Null text is ignored. NoThrow covers copying the text into a std::string.
  if (value == nullptr) return;
  NoThrow([&] { Set(key, Value{.type = kStringType, .bytes = value}); });
}

const void* Message::get_binary(const char* key, uint32_t* size) {
  const Value* value = Find(key, kBinaryType);
  // The size is set to 0 when the key is missing, so a caller may read it without testing the
  // pointer.
  if (size != nullptr) *size = value != nullptr ? static_cast<uint32_t>(value->bytes.size()) : 0;
  return value != nullptr ? value->bytes.data() : nullptr;
}

void Message::set_binary(const char* key, const void* data, uint32_t size) {
  // A null pointer is accepted only with size 0, which stores an empty block. get_binary then
  // answers a non-null pointer with size 0.
  if (data == nullptr && size != 0) return;
  NoThrow([&] {
    Value value{.type = kBinaryType};
    if (size != 0) value.bytes.assign(static_cast<const char*>(data), size);
    Set(key, std::move(value));
  });
}

bool Message::has(const char* key, uint32_t type) { return Find(key, type) != nullptr; }

uint32_t Message::commit() {
  Body* body = LiveBody();
  if (body == nullptr) return winerr::kInvalidHandle;
  common::MutexLock lock(body->mutex);
  // Committing twice changes nothing. Afterwards Set and set_reply_callback do nothing.
  body->committed = true;
  return winerr::kSuccess;
}

void Message::set_reply_callback(msgbus::message_callback callback, void* context) {
  Body* body = LiveBody();
  if (body == nullptr) return;
  common::MutexLock lock(body->mutex);
  if (body->committed) return;
  body->reply_callback = callback;
  body->reply_context = context;
}

uint32_t Message::SendError() {
  Body* body = LiveBody();
  if (body == nullptr) return winerr::kInvalidHandle;
  common::MutexLock lock(body->mutex);
  // A released message answers kInvalidHandle and an uncommitted one kInvalidData.
  return body->committed ? winerr::kSuccess : winerr::kInvalidData;
}

void Message::SetTicket(const FlushTicket& ticket) {
  Body* body = LiveBody();
  if (body == nullptr) return;
  common::MutexLock lock(body->mutex);
  body->ticket = ticket;
}

// The callback, context and ticket are copied under this message's lock, then the lock is released
// before the answer is checked. With no callback the answer is kNotFound, and the answer itself
// must be committed.
uint32_t Message::reply(msgbus::imessage* reply) {
  Body* body = LiveBody();
  if (body == nullptr) return winerr::kInvalidHandle;
  if (reply == nullptr) return winerr::kInvalidParameter;
  Delivery delivery;
  {
    common::MutexLock lock(body->mutex);
    delivery.reply_callback = body->reply_callback;
    delivery.reply_context = body->reply_context;
    delivery.ticket = body->ticket;
  }
  if (delivery.reply_callback == nullptr) return winerr::kNotFound;
  auto* answer = static_cast<Message*>(reply);
  if (const uint32_t error = answer->SendError(); error != winerr::kSuccess) return error;
  // Replies to the answer are counted where this message's deliveries are.
  answer->SetTicket(delivery.ticket);
  // The root is raised before queuing. If the delivery ended first, Done would find no entry, the
  // flush could return early, and this Add would then leave a count that never ends.
  if (delivery.ticket.tracker != nullptr) delivery.ticket.tracker->Add(delivery.ticket.root);
  // This is the pool's reference, given back by Run or End once the delivery finishes.
  answer->add_ref();
  delivery.message = answer;
  pool_.Enqueue(std::move(delivery));
  return winerr::kSuccess;
}

void Message::add_ref() {
  // The compare-exchange increments only from a non-zero count, so a released message is never
  // revived. A failed exchange reloads `references` and checks for zero again.
  uint32_t references = references_.load(std::memory_order_relaxed);
  do {
    if (references == 0) {
      ++counts_.used_after_release;
      return;
    }
  } while (!references_.compare_exchange_weak(references, references + 1, std::memory_order_relaxed));
}

void Message::release() {
  uint32_t references = references_.load(std::memory_order_relaxed);
  do {
    if (references == 0) {
      ++counts_.over_released;
      return;
    }
  } while (!references_.compare_exchange_weak(references, references - 1, std::memory_order_acq_rel,
                                              std::memory_order_relaxed));
  // After the loop, `references` holds the count before this decrement, so 1 means this call took
  // the last one. Example: 2 becomes 1 and keeps the body, while 1 becomes 0, frees it and lowers
  // live.
  if (references == 1) {
    body_.reset();
    --counts_.live;
  }
}

}  // namespace orvane
