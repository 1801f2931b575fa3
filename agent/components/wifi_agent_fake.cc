/*
 * Builds the WifiPopupData objects of raised networks, lays out their record bytes by hand, and
 * calls the registered callbacks with a reference to each object. Every object stays owned by
 * networks_ until Settle frees it, so the product's deletion is only counted. Settle, run at the
 * agent's settling points, turns end events and deletions into timeline lines, then frees the
 * oldest settled objects beyond kHistory. Leaks reports the objects never deleted, deleted more
 * than once, or deleted with the wrong flags. mutex_ guards the list and the counters; timeline
 * writes and callbacks happen outside it.
 */
#include "agent/components/wifi_agent_fake.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "platform/event.h"

namespace agent {
namespace {

// memcpy writes the value's bytes at any offset, whatever its alignment.
template <class T>
void Store(std::span<uint8_t, wifi_record::kSize> record, size_t offset, T value) {
  std::memcpy(record.data() + offset, &value, sizeof value);
}

template <class T>
T Load(std::span<const uint8_t, wifi_record::kSize> record, size_t offset) {
  T value;
  std::memcpy(&value, record.data() + offset, sizeof value);
  return value;
}

// Reads the three answer slots the product writes, for the popup-ended line.
std::u16string Answers(std::span<const uint8_t, wifi_record::kSize> record) {
  return u"home answer " + Decimal(Load<uint32_t>(record, wifi_record::kHomeAnswer)) + u", office answer " +
         Decimal(Load<uint32_t>(record, wifi_record::kOfficeAnswer)) + u", unsafe answer " +
         Decimal(Load<uint32_t>(record, wifi_record::kUnsafeAnswer));
}

}  // namespace

// The agent's object about one network, with its record and its end event. Its deleting destructor
// only counts: the fake frees it once it has settled.
class WifiAgentFake::Network final : public WifiPopupData {
 public:
  // `record` points at this object's own bytes_, so what the product writes through it is what
  // State and Settle read back.
  Network(bool with_record, bool with_event) {
    if (with_record) record = bytes_.data();
    if (with_event) popup_ended = event_.handle();
  }

  // Only counts and remembers the flags: the memory stays owned by networks_, so a second deletion
  // by the product becomes a count of 2, which Leaks reports.
  void Delete(uint32_t flags) override {
    last_flags_.store(flags);
    deletions_.fetch_add(1);
  }

  // Writes a wide string as the agent's standard library lays it out: inline below 8 units, else in
  // a buffer of this object.
  void WriteString(size_t offset, const std::u16string& text, std::u16string& storage) {
    // Example: a 4-unit name within kInlineCapacity is copied into the field and its capacity
    // stays kInlineCapacity; a 20-unit name is copied into `storage`, the field holds that copy's
    // address, and the capacity becomes 20.
    const auto field = Bytes().subspan(offset, wifi_record::kStringBytes);
    uint64_t capacity = wifi_record::kInlineCapacity;
    if (text.size() <= wifi_record::kInlineCapacity) {
      std::memcpy(field.data(), text.data(), text.size() * sizeof(char16_t));
    } else {
      // `storage` is a member of this Network, so the heap text lives as long as the object whose
      // record points at it.
      storage = text;
      const auto units = reinterpret_cast<uintptr_t>(storage.data());
      std::memcpy(field.data(), &units, sizeof units);
      capacity = storage.size();
    }
    // The size is always the text's length; only the capacity tells the inline form from the heap
    // form.
    Store<uint64_t>(Bytes(), offset + wifi_record::kStringSize, text.size());
    Store<uint64_t>(Bytes(), offset + wifi_record::kStringCapacity, capacity);
  }

  std::span<uint8_t, wifi_record::kSize> Bytes() { return bytes_; }
  std::span<const uint8_t, wifi_record::kSize> Bytes() const { return bytes_; }

  size_t number() const { return number_; }
  void set_number(size_t number) { number_ = number; }
  uint32_t deletions() const { return deletions_.load(); }
  uint32_t last_flags() const { return last_flags_.load(); }
  bool has_event() const { return popup_ended != nullptr; }
  // A network raised without an end event never counts as ended; a zero timeout only polls.
  bool EventSet(std::chrono::milliseconds timeout) const { return has_event() && event_.Wait(timeout); }

  // What Settle has noted so far (under the fake's lock).
  bool ended_noted = false;
  bool deletion_noted = false;
  std::u16string name_storage;
  std::u16string type_storage;

 private:
  size_t number_ = 0;  // set once, before it is shared
  // Aligned to 8 so that the 8-byte size, capacity and pointer fields keep their natural
  // alignment.
  alignas(8) std::array<uint8_t, wifi_record::kSize> bytes_{};
  platform::OwnedEvent event_;
  std::atomic<uint32_t> deletions_{0};
  std::atomic<uint32_t> last_flags_{0};
};

WifiAgentFake::WifiAgentFake(Timeline& timeline) : ComponentFakeOf(timeline, kWifiAgentPluginName) {}

WifiAgentFake::~WifiAgentFake() = default;

uint32_t WifiAgentFake::RegisterCallback(WifiEventCallback callback, void* context) {
  // A null callback is refused before the refusal code, so RefuseRegistration never hides invalid
  // parameter.
  if (callback == nullptr) return winerr::kInvalidParameter;
  {
    common::MutexLock lock(mutex_);
    if (refusal_ != 0) return refusal_;
  }
  return callbacks_.Add({callback, context});
}

uint32_t WifiAgentFake::UnregisterCallback(WifiEventCallback callback, void* context) {
  return callbacks_.Remove({callback, context});
}

uint32_t WifiAgentFake::ClientReady() {
  // The count is read before mutex_ is taken; the registry has its own lock.
  const size_t registered = callbacks_.size();
  {
    common::MutexLock lock(mutex_);
    ++ready_calls_;
    callbacks_when_ready_ = registered;
  }
  RecordEvent(u"client ready, " + Decimal(static_cast<int64_t>(registered)) + u" callback(s) registered");
  return winerr::kSuccess;
}

size_t WifiAgentFake::RaiseNetwork(const WifiNetwork& network, const RecordEdit& edit) {
  // The object is filled before any callback can see it; `edit` runs last, so it can overwrite any
  // field written above.
  auto object = std::make_unique<Network>(true, network.with_event);
  object->WriteString(wifi_record::kNetworkName, network.name, object->name_storage);
  object->WriteString(wifi_record::kSecurityType, network.security_type, object->type_storage);
  Store(object->Bytes(), wifi_record::kUnsafeReason, network.unsafe_reason);
  Store(object->Bytes(), wifi_record::kHome, network.home);
  Store(object->Bytes(), wifi_record::kOffice, network.office);
  Store(object->Bytes(), wifi_record::kUnsafe, network.unsafe);
  if (edit) edit(object->Bytes());
  return Raise(std::move(object), Quoted(network.name) + u", security type " + Quoted(network.security_type) +
                                      u", reason " + Decimal(network.unsafe_reason) + u", home " +
                                      Decimal(network.home) + u", office " + Decimal(network.office) + u", unsafe " +
                                      Decimal(network.unsafe) + (network.with_event ? u"" : u", no end event") +
                                      (edit ? u", record edited" : u""));
}

size_t WifiAgentFake::RaiseWithoutRecord() {
  return Raise(std::make_unique<Network>(false, true), u"without a record");
}

// The number is assigned and the object stored under the lock before any callback runs, so a
// callback calling State or DetachRecord with that number finds it. Numbers start at 1: the first
// raise turns raised_ from 0 into 1.
size_t WifiAgentFake::Raise(std::unique_ptr<Network> network, const std::u16string& what) {
  Network* object = network.get();
  size_t number = 0;
  {
    common::MutexLock lock(mutex_);
    number = ++raised_;
    object->set_number(number);
    networks_.push_back(std::move(network));
  }
  RecordEvent(u"network " + Decimal(static_cast<int64_t>(number)) + u": " + what);
  // `own` carries the fake's reference while the callbacks run and ends with this function; the
  // memory stays in networks_.
  WifiDataPtr<WifiPopupData> own(object);
  callbacks_.ForEach([&](const Registration& registration) { registration.first(own, registration.second); });
  return number;
}

void WifiAgentFake::RaiseWithoutData() {
  RecordEvent(u"a network without data");
  callbacks_.ForEach(
      [](const Registration& registration) { registration.first(WifiDataPtr<WifiPopupData>(), registration.second); });
}

void WifiAgentFake::DetachRecord(size_t network) {
  common::MutexLock lock(mutex_);
  // A number never raised or already freed is ignored.
  if (Network* object = Find(network)) object->record = nullptr;
}

std::optional<WifiNetworkState> WifiAgentFake::State(size_t network) const {
  common::MutexLock lock(mutex_);
  const Network* object = Find(network);
  if (object == nullptr) return std::nullopt;
  const auto record = object->Bytes();
  // The answers are read as they are now; `ended` only polls the event, without waiting.
  return WifiNetworkState{.home_answer = Load<uint32_t>(record, wifi_record::kHomeAnswer),
                          .office_answer = Load<uint32_t>(record, wifi_record::kOfficeAnswer),
                          .unsafe_answer = Load<uint32_t>(record, wifi_record::kUnsafeAnswer),
                          .ended = object->EventSet(std::chrono::milliseconds(0)),
                          .references = object->references.load(),
                          .deletions = object->deletions()};
}

bool WifiAgentFake::WaitForEnd(size_t network, std::chrono::milliseconds timeout) {
  const Network* object = nullptr;
  {
    common::MutexLock lock(mutex_);
    object = Find(network);
  }
  // Networks are freed only by Settle, on the thread that drives the agent: this one.
  const bool ended = object != nullptr && object->EventSet(timeout);
  // Settling whether or not the end came puts the end line and any deletion into the timeline
  // before the test reads State.
  Settle();
  return ended;
}

void WifiAgentFake::RefuseRegistration(uint32_t code) {
  common::MutexLock lock(mutex_);
  refusal_ = code;
}

uint32_t WifiAgentFake::ready_calls() const {
  common::MutexLock lock(mutex_);
  return ready_calls_;
}

size_t WifiAgentFake::callbacks_when_ready() const {
  common::MutexLock lock(mutex_);
  return callbacks_when_ready_;
}

// Lines are collected under the lock and recorded only after it is released, so RecordEvent never
// runs while mutex_ is held.
void WifiAgentFake::Settle() {
  std::vector<std::u16string> lines;
  {
    common::MutexLock lock(mutex_);
    size_t settled = 0;
    for (const auto& network : networks_) {
      const std::u16string prefix = u"network " + Decimal(static_cast<int64_t>(network->number()));
      // The two noted flags make each line appear only once, however often Settle runs.
      if (!network->ended_noted && network->EventSet(std::chrono::milliseconds(0))) {
        network->ended_noted = true;
        lines.push_back(prefix + u": popup ended, " + Answers(network->Bytes()));
      }
      if (!network->deletion_noted && network->deletions() > 0) {
        network->deletion_noted = true;
        lines.push_back(prefix + u": object deleted");
      }
      // A network counts as settled once its deletion is noted, whether or not its popup ended.
      if (network->deletion_noted) ++settled;
    }
    // The oldest settled networks beyond the history are freed; what was wrong with them is kept.
    for (auto it = networks_.begin(); settled > kHistory && it != networks_.end();) {
      if (!(*it)->deletion_noted) {
        ++it;
        continue;
      }
      // Example: with kHistory 256 and 258 settled networks, the loop frees the two oldest deleted
      // ones, skipping any not yet deleted, and stops once 256 remain settled.
      if ((*it)->deletions() > 1 || (*it)->last_flags() != kWifiDataDelete) {
        // The fault is kept as a line before the object is freed, since Leaks can no longer
        // inspect it afterwards.
        forgotten_faults_.push_back(u"qvwfagplg: network " + Decimal(static_cast<int64_t>((*it)->number())) +
                                    u" deleted wrongly");
      }
      it = networks_.erase(it);
      --settled;
    }
  }
  for (const std::u16string& line : lines) RecordEvent(line);
}

std::vector<std::u16string> WifiAgentFake::Leaks() const {
  // The base class's leak lines come first, then faults of freed networks, then those still kept.
  std::vector<std::u16string> leaks = ComponentFake::Leaks();
  common::MutexLock lock(mutex_);
  leaks.insert(leaks.end(), forgotten_faults_.begin(), forgotten_faults_.end());
  size_t never_deleted = 0;
  for (const auto& network : networks_) {
    const std::u16string name = u"qvwfagplg: network " + Decimal(static_cast<int64_t>(network->number()));
    // Networks never deleted are summed into one line; a double deletion and wrong flags give one
    // line per network, and a double deletion is reported instead of its flags.
    if (network->deletions() == 0) {
      ++never_deleted;
    } else if (network->deletions() > 1) {
      leaks.push_back(name + u" deleted " + Decimal(network->deletions()) + u" times");
    } else if (network->last_flags() != kWifiDataDelete) {
      leaks.push_back(name + u" deleted with flags " + Decimal(network->last_flags()));
    }
  }
  if (never_deleted > 0) {
    leaks.push_back(u"qvwfagplg: " + Decimal(static_cast<int64_t>(never_deleted)) +
                    u" WifiPopupData object(s) never deleted");
  }
  return leaks;
}

// A linear search by number under the caller's lock; after Settle frees networks, the kept numbers
// have gaps, so position cannot stand in for number.
WifiAgentFake::Network* WifiAgentFake::Find(size_t number) const {
  const auto it = std::find_if(networks_.begin(), networks_.end(),
                               [number](const auto& network) { return network->number() == number; });
  return it != networks_.end() ? it->get() : nullptr;
}

}  // namespace agent
