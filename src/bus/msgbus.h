#pragma once
// The interfaces of the suite's message bus library ("orvane.dll"), as its clients see them. Each is
// a table of virtual operations in the library's slot order. The operations after the line "the
// serving side" in a table are never called by this module: they are how a component (or the agent
// standing in for one) offers channels and receives replies.
//
// Threads: a subscription's callback runs on one of the library's delivery threads, several at once
// (also several for one subscription); a reply callback likewise. Once destroy_subscription returns,
// no callback of that subscription runs on another thread or will start (a callback that destroys its
// own subscription is not waited for). Pointers to buses, cores and channels are not counted: they
// stay valid while their bus exists.

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

namespace msgbus {

class imessage;

// Value type codes of imessage::has.
enum value_type : uint32_t {
  kAnyType = 0,
  kInt32Type = 1,
  kStringType = 2,
  kBinaryType = 4,
};

// A message's callback: `message` is borrowed for the call (not released by the callee, which may
// reply to it); `context` is what set_callback was given.
using message_callback = void (*)(imessage* message, void* context);

// A set of keyed values (32-bit integers, UTF-8 strings, binary blocks), counted by references. The
// pointers the getters answer belong to the message and live as long as it does.
class imessage {
 public:
  // 0 when the key is absent or of another type.
  virtual int32_t get_int32(const char* key) = 0;
  virtual void set_int32(const char* key, int32_t value) = 0;
  // Null when the key is absent or of another type.
  virtual const char* get_string(const char* key) = 0;
  virtual void set_string(const char* key, const char* value) = 0;
  // Null with `*size` 0 when the key is absent or of another type.
  virtual const void* get_binary(const char* key, uint32_t* size) = 0;
  virtual void set_binary(const char* key, const void* data, uint32_t size) = 0;
  // Whether `key` is present with type `type` (kAnyType: with any type).
  virtual bool has(const char* key, uint32_t type) = 0;
  // Sends the committed message `reply` to whoever sent this one; the caller keeps its reference.
  // 0, or an error number (13 when `reply` is not committed, 1168 when this message has no sender
  // that takes replies).
  virtual uint32_t reply(imessage* reply) = 0;
  // Finishes the message after its last value; no value can be set afterwards. 0 on success.
  virtual uint32_t commit() = 0;
  virtual void add_ref() = 0;
  virtual void release() = 0;

  // --- the serving side ---
  // Where replies to this message go once it is posted: `callback` with each reply (borrowed for the
  // call) and `context`. Set before commit.
  virtual void set_reply_callback(message_callback callback, void* context) = 0;

 protected:
  ~imessage() = default;
};

class ichannel;

class isubscription {
 public:
  // The channel the subscription was made on; null once that is gone.
  virtual ichannel* channel() = 0;
  // From now on `callback` runs with every message posted on the channel. `flags` must be 0. 0 on
  // success.
  virtual uint32_t set_callback(message_callback callback, void* context, uint32_t flags) = 0;

 protected:
  ~isubscription() = default;
};

class ichannel {
 public:
  virtual const char* name() = 0;
  // Delivers the committed `message` to every subscription of the channel; the caller keeps its
  // reference. 0, or an error number (13 when not committed).
  virtual uint32_t post(imessage* message) = 0;
  // Null when the subscription cannot be made.
  virtual isubscription* create_subscription() = 0;
  // Returns once none of the subscription's callbacks runs elsewhere (see the top of this file).
  virtual void destroy_subscription(isubscription* subscription) = 0;

 protected:
  ~ichannel() = default;
};

class ibus_core {
 public:
  // A new, empty message holding one reference; null when none can be made. `flags` must be 0.
  virtual imessage* acquire_message(uint32_t flags) = 0;
  // Non-zero when the channel `name` is available on this bus.
  virtual uint32_t open_channel(const char* name) = 0;
  // The channel `name`, or null when the bus has none.
  virtual ichannel* get_channel(const char* name) = 0;

  // --- the serving side ---
  // Offers the channel `name` (or answers the one already offered).
  virtual ichannel* create_channel(const char* name) = 0;
  // Returns once every message posted on this bus before the call, and every reply sent to those
  // (and to their replies), has been delivered. Not to be called from a delivery thread.
  virtual void flush() = 0;

 protected:
  ~ibus_core() = default;
};

class ibus : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{A4E72244-5151-8154-2143-52164FEF7FD1}");

  // Never null; not released by the caller.
  virtual ibus_core* core() = 0;

 protected:
  ~ibus() = default;
};

// How a private bus is laid out, handed to imsgbus::create_bus and read during that call only. The
// "next" operations walk one list each: given `*index`, they write the entry there, advance `*index`
// and answer true, or answer false past the end. The strings they write stay owned by the
// configuration.
class ibus_config : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{CF53BCB3-A214-97C1-2942-4F697D782749}");

  virtual uint32_t flags() = 0;
  virtual bool next_channel(uint32_t* index, const char** name) = 0;
  // The channel bindings of all endpoints, endpoint after endpoint.
  virtual bool next_channel_binding(uint32_t* index, const char** channel, const char** endpoint_address,
                                    uint32_t* binding_flags, uint32_t* endpoint_flags) = 0;
  // The routes of all endpoints, endpoint after endpoint.
  virtual bool next_route(uint32_t* index, const char** name, const char** endpoint_address, uint32_t* route_flags,
                          uint32_t* endpoint_flags, const char** route_name, const char** target) = 0;

 protected:
  ~ibus_config() = default;
};

class ibus_config2 : public ibus_config {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{33A5E9D8-D40F-A1E1-5A47-070684EB6757}");

  // The configuration's own wide strings (the product's folder).
  virtual bool next_wide_string(uint32_t* index, const char16_t** text) = 0;

 protected:
  ~ibus_config2() = default;
};

// The library's root: its buses by name.
class imsgbus : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{B06721F0-7355-AA61-DF48-22BA12BD27FE}");

  // Creates the private bus `name` laid out by `config` (read during the call only); the answer is
  // the bus as its root interface, or null when it cannot be created (the name is taken, the
  // configuration is unusable).
  virtual IQvBaseInterface* create_bus(const char* name, ibus_config* config) = 0;
  // Destroys the private bus `name` and its channels; nothing when there is none.
  virtual void destroy_bus(const char* name) = 0;
  // The bus `name` (null: the process's default bus) as its root interface, or null.
  virtual IQvBaseInterface* get_bus(const char* name) = 0;

 protected:
  ~imsgbus() = default;
};

}  // namespace msgbus

extern "C" {
// The library's entry point for clients that find it loaded: the library's imsgbus for
// msgbus::imsgbus::iid, null for any other id.
using QvGetInterfaceFn = void* (*)(const qv::Guid* iid);
}
