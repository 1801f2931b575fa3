#pragma once
// "EventsStorageClient": the suite's store of protection events. Components write events into it;
// observers hear of each new event.

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/guid.h"

inline constexpr const char16_t* kEventsStorageClientName = u"EventsStorageClient";

namespace events {

// One stored event, borrowed for the duration of the observer call. The slots this module never
// calls keep the table's layout; the storage answers them for its other clients.
class Event {
 public:
  virtual uint64_t time() const = 0;  // when it was stored: 100-nanosecond units since 1970
  virtual uint32_t severity() const = 0;
  virtual uint64_t id() const = 0;
  virtual uint32_t source_version() const = 0;
  virtual qv::Guid source() const = 0;  // the component that wrote it
  virtual uint32_t type_version() const = 0;
  virtual qv::Guid type() const = 0;
  virtual uint32_t session_id() const = 0;  // the Windows session it happened in
  virtual uint32_t process_id() const = 0;
  virtual const char16_t* process_path() const = 0;
  virtual const char16_t* user_sid() const = 0;
  virtual uint32_t flags() const = 0;
  virtual uint32_t read_count() const = 0;
  virtual bool is_read() const = 0;
  virtual uint64_t parent_id() const = 0;
  virtual uint32_t category() const = 0;
  virtual const char16_t* description() const = 0;
  virtual uint32_t payload_version() const = 0;
  virtual size_t payload_size() const = 0;
  // The event's FlatBuffers payload, `payload_size()` bytes; null when it has none.
  virtual const uint8_t* payload() const = 0;

 protected:
  ~Event() = default;
};

// The payload's bytes, none when the event has no payload.
inline std::span<const uint8_t> PayloadOf(const Event& event) {
  const uint8_t* payload = event.payload();
  return payload != nullptr ? std::span<const uint8_t>(payload, event.payload_size()) : std::span<const uint8_t>();
}

// Called on the storage's threads, several at once. Only the first operation carries news for this
// module; the others default to doing nothing.
class EventsObserver {
 public:
  virtual void OnEvent(const Event& event) = 0;
  virtual void OnEventChanged(const Event& /*event*/) {}
  virtual void OnEventRemoved(uint64_t /*event_id*/) {}
  virtual void OnStorageCleared() {}
  virtual void OnStorageConnected() {}
  virtual void OnStorageDisconnected() {}

 protected:
  ~EventsObserver() = default;
};

// Reading what is stored.
class EventsReader {
 public:
  // How many events the storage holds.
  virtual uint64_t GetEventCount() = 0;

 protected:
  ~EventsReader() = default;
};

// Hearing of new events. The observer stays registered until removed; the caller keeps it alive
// until then. Once RemoveObserver returns, no call of the observer runs on another thread or will
// start (an observer that removes itself from its own call is not waited for).
class ObserverRegistry {
 public:
  // `flags` must be 0; true once registered.
  virtual bool AddObserver(EventsObserver* observer, uint32_t flags) = 0;
  // `reserved` must be null; true once removed.
  virtual bool RemoveObserver(EventsObserver* observer, void* reserved) = 0;

 protected:
  ~ObserverRegistry() = default;
};

}  // namespace events

class IEventsStorageClient : public events::EventsReader, public events::ObserverRegistry {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{44EA095D-F619-8643-F942-ED99EFB837C5}");

 protected:
  ~IEventsStorageClient() = default;
};
