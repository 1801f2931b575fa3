#pragma once
// "EventsStorageClient": the suite's event store. Tests and scenarios store events in it (id, source,
// type, payload); every observer hears of each one on the storing thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "agent/components/component_fake.h"
#include "components/events_storage.h"

namespace agent {

// One stored event as the fake hands it to observers.
struct StoredEvent final : events::Event {
  uint64_t event_id = 0;
  qv::Guid source_id;
  qv::Guid type_id;
  std::vector<uint8_t> payload_bytes;
  uint64_t stored_at = 0;  // 100-nanosecond units since 1970
  uint32_t session = 1;
  std::u16string description_text;

  uint64_t time() const override { return stored_at; }
  uint32_t severity() const override { return 0; }
  uint64_t id() const override { return event_id; }
  uint32_t source_version() const override { return 1; }
  qv::Guid source() const override { return source_id; }
  uint32_t type_version() const override { return 1; }
  qv::Guid type() const override { return type_id; }
  uint32_t session_id() const override { return session; }
  uint32_t process_id() const override { return 0; }
  const char16_t* process_path() const override { return u""; }
  const char16_t* user_sid() const override { return u""; }
  uint32_t flags() const override { return 0; }
  uint32_t read_count() const override { return 0; }
  bool is_read() const override { return false; }
  uint64_t parent_id() const override { return 0; }
  uint32_t category() const override { return 0; }
  const char16_t* description() const override { return description_text.c_str(); }
  uint32_t payload_version() const override { return 1; }
  size_t payload_size() const override { return payload_bytes.size(); }
  const uint8_t* payload() const override { return payload_bytes.empty() ? nullptr : payload_bytes.data(); }
};

class EventsStorageFake final : public ComponentFakeOf<IEventsStorageClient> {
 public:
  explicit EventsStorageFake(Timeline& timeline) : ComponentFakeOf(timeline, kEventsStorageClientName) {}

  uint64_t GetEventCount() override EXCLUDES(mutex_) {
    common::MutexLock lock(mutex_);
    return stored_;
  }
  bool AddObserver(events::EventsObserver* observer, uint32_t flags) override {
    return !refuse_observers_ && flags == 0 && observers_.Add(observer) == 0;
  }
  bool RemoveObserver(events::EventsObserver* observer, void* reserved) override {
    return reserved == nullptr && observers_.Remove(observer) == 0;
  }

  // Stores `event` and tells every observer; `what` says in the timeline what it is.
  void Store(const StoredEvent& event, const std::u16string& what) EXCLUDES(mutex_) {
    {
      common::MutexLock lock(mutex_);
      ++stored_;
    }
    RecordEvent(u"event " + Decimal(static_cast<int64_t>(event.event_id)) + u", " + what + u", " +
                Decimal(static_cast<int64_t>(event.payload_bytes.size())) + u" payload bytes");
    observers_.ForEach([&](events::EventsObserver* observer) { observer->OnEvent(event); });
  }

  size_t observer_count() const { return observers_.size(); }
  // While set, AddObserver registers nothing and answers false.
  void RefuseObservers(bool refuse) { refuse_observers_ = refuse; }

 private:
  SinkRegistry<events::EventsObserver*> observers_{*this};
  std::atomic<bool> refuse_observers_ = false;
  mutable common::Mutex mutex_;
  uint64_t stored_ GUARDED_BY(mutex_) = 0;
};

}  // namespace agent
