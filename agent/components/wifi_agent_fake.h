#pragma once
// "qvwfagplg": the Wi-Fi agent. A test or a scenario raises a network; the fake builds its object
// (WifiPopupData) with a network record and an end event, hands every registered callback a
// reference on the raising thread, and drops its own. It then waits for the popup's end: each time
// the agent has run what a step caused (Settle), it looks at the events of the networks still open
// and writes into the timeline the answers it reads from the record of each that ended, and notes
// each object deleted (its count reaching zero). Doing that at the agent's settling points, rather
// than when a thread of its own wakes, keeps the order of the timeline the same on every run.
//
// Objects are counted, never freed while the product might still use them: the leak check reports an
// object never deleted, deleted more than once, or deleted with flags other than kWifiDataDelete.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "agent/components/component_fake.h"
#include "components/wifi_agent.h"
#include "host/errors.h"

namespace agent {

// A network as the Wi-Fi agent judged it.
struct WifiNetwork {
  std::u16string name;
  std::u16string security_type;
  uint32_t unsafe_reason = 0;
  uint8_t home = 0;
  uint8_t office = 0;
  uint8_t unsafe = 0;
  // The object carries an end event (the agent may hand over none).
  bool with_event = true;
};

// What became of a network raised.
struct WifiNetworkState {
  uint32_t home_answer = 0;
  uint32_t office_answer = 0;
  uint32_t unsafe_answer = 0;
  bool ended = false;       // its end event is set
  uint32_t references = 0;  // the object's count now
  uint32_t deletions = 0;   // calls of its deleting destructor
};

class WifiAgentFake final : public ComponentFakeOf<IWifiAgentPlugin> {
 public:
  // Changes the record's bytes before the object is handed over (a careless or hostile agent).
  using RecordEdit = std::function<void(std::span<uint8_t, wifi_record::kSize> record)>;

  explicit WifiAgentFake(Timeline& timeline);
  ~WifiAgentFake() override;

  uint32_t Reserved0() override { return winerr::kNotSupported; }
  uint32_t Reserved1() override { return winerr::kNotSupported; }
  uint32_t Reserved2() override { return winerr::kNotSupported; }
  uint32_t Reserved3() override { return winerr::kNotSupported; }
  uint32_t Reserved4() override { return winerr::kNotSupported; }
  uint32_t RegisterCallback(WifiEventCallback callback, void* context) override EXCLUDES(mutex_);
  uint32_t UnregisterCallback(WifiEventCallback callback, void* context) override;
  uint32_t Reserved7() override { return winerr::kNotSupported; }
  uint32_t Reserved8() override { return winerr::kNotSupported; }
  uint32_t ClientReady() override EXCLUDES(mutex_);

  // Raises `network`: its strings inline in the record when shorter than 8 units, else in the heap
  // form. Answers the network's number (from 1), as the timeline names it.
  size_t RaiseNetwork(const WifiNetwork& network, const RecordEdit& edit = nullptr) EXCLUDES(mutex_);
  // An object without a network record.
  size_t RaiseWithoutRecord() EXCLUDES(mutex_);
  // A null reference.
  void RaiseWithoutData();
  // Clears the object's record pointer while the product holds it (a careless agent).
  void DetachRecord(size_t network) EXCLUDES(mutex_);

  // None for a number never raised or forgotten (the newest kHistory settled networks are kept). The
  // answers are the product's to write until the popup has ended: with popups answered on other
  // threads, read them once WaitForEnd has seen the end.
  std::optional<WifiNetworkState> State(size_t network) const EXCLUDES(mutex_);
  // Waits at most `timeout` of real time for the network's end event, then settles: for tests whose
  // popups are answered on other threads. False when it did not end.
  bool WaitForEnd(size_t network, std::chrono::milliseconds timeout) EXCLUDES(mutex_);

  // RegisterCallback answers `code` (0: registers again).
  void RefuseRegistration(uint32_t code) EXCLUDES(mutex_);
  size_t callback_count() const { return callbacks_.size(); }
  // Calls of the tenth operation, and how many callbacks were registered at the last.
  uint32_t ready_calls() const EXCLUDES(mutex_);
  size_t callbacks_when_ready() const EXCLUDES(mutex_);

  void Settle() override EXCLUDES(mutex_);
  std::vector<std::u16string> Leaks() const override EXCLUDES(mutex_);

  static constexpr size_t kHistory = 256;

 private:
  class Network;
  using Registration = std::pair<WifiEventCallback, void*>;

  size_t Raise(std::unique_ptr<Network> network, const std::u16string& what) EXCLUDES(mutex_);
  Network* Find(size_t number) const REQUIRES(mutex_);

  SinkRegistry<Registration> callbacks_{*this, u"callback"};
  mutable common::Mutex mutex_;
  uint32_t refusal_ GUARDED_BY(mutex_) = 0;
  uint32_t ready_calls_ GUARDED_BY(mutex_) = 0;
  size_t callbacks_when_ready_ GUARDED_BY(mutex_) = 0;
  size_t raised_ GUARDED_BY(mutex_) = 0;
  // In number order; settled networks beyond the newest kHistory are freed.
  std::deque<std::unique_ptr<Network>> networks_ GUARDED_BY(mutex_);
  // Deletions beyond the first, or with the wrong flags, of networks no longer kept.
  std::vector<std::u16string> forgotten_faults_ GUARDED_BY(mutex_);
};

}  // namespace agent
