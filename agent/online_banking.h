#pragma once
// The suite's online-banking protection as the agent plays it: alerts about banking and shopping
// sites posted on "cl.tolmar.actions" of the default bus, in the protection's serialized layout, and
// the records the product answers with on the same channel, decoded and kept in arrival order (each
// also in the timeline).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent/message_bus.h"
#include "common/mutex.h"

namespace msgbus {
class isubscription;
}

namespace agent {

class Agent;
class Timeline;

inline constexpr const char* kOnlineBankingChannel = "cl.tolmar.actions";
// The name the protection posts its alerts under.
inline constexpr const char* kOnlineBankingSource = "tressol";

struct BankingAlert {
  int32_t ask_user = 1;
  std::u16string url;
  std::u16string user;
  int32_t process_id = 0;
  uint32_t session = 1;  // 0xFFFFFFFF: unknown
  std::u16string application;
  std::u16string referrer;
  int64_t creation_time = 0;
  std::u16string desktop;
};

// The alert as the protection serializes it.
std::vector<uint8_t> SerializeBankingAlert(const BankingAlert& alert);
// The message that carries `data` as an alert to show (encapsulated type 10).
MessageBus::Values BankingAlertMessage(std::vector<uint8_t> data);

// Posts the alert on the channel.
void SendBankingAlert(Agent& agent, const BankingAlert& alert);

// One record the product sent.
struct BankingRecord {
  int32_t encapsulated_type = 0;  // 6 notification, 4 decision
  std::string source;
  size_t size = 0;          // bytes of the record
  uint32_t size_field = 0;  // what the record says its size is
  uint32_t type_field = 0;  // a notification's record type, a decision's version
  int32_t decision = 0;     // a decision record's decision
  std::u16string url;
  std::u16string user;
  std::u16string result;  // a notification's result text
  std::vector<uint8_t> bytes;
};

// Listens on the channel from construction to destruction; the product's records are kept. They arrive
// on the bus's delivery threads and are recorded (in the list and the timeline) when the agent settles,
// in delivery order, so that a run's timeline has the same order every time.
class OnlineBankingProtection {
 public:
  OnlineBankingProtection(MessageBus& bus, Timeline& timeline);
  ~OnlineBankingProtection();
  OnlineBankingProtection(const OnlineBankingProtection&) = delete;
  OnlineBankingProtection& operator=(const OnlineBankingProtection&) = delete;

  // Delivers everything posted so far (the bus is flushed) and records what came. Not from a delivery
  // thread.
  void Settle() EXCLUDES(mutex_);
  // Every record delivered so far (settles first).
  std::vector<BankingRecord> Records() EXCLUDES(mutex_);

 private:
  struct Delivered {
    BankingRecord record;
    std::u16string text;
    nlohmann::json fields;
  };
  static void OnMessage(msgbus::imessage* message, void* context);
  void Receive(msgbus::imessage* message) EXCLUDES(mutex_);

  MessageBus& bus_;
  Timeline& timeline_;
  msgbus::isubscription* subscription_ = nullptr;
  mutable common::Mutex mutex_;
  std::vector<Delivered> delivered_ GUARDED_BY(mutex_);  // not yet recorded
  std::vector<BankingRecord> records_ GUARDED_BY(mutex_);
};

}  // namespace agent
