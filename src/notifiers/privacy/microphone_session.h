/*
 * Holds one member per ISession getter and answers each getter from it, so a Session outlives
 * whatever produced it; the string getters hand out pointers into the members' own buffers.
 */
#pragma once
// A deep copy of a microphone access: what the work item and the popup keep once the component's
// event is gone.

#include <cstdint>
#include <string>

#include "components/privacy_protection.h"

namespace PrivacyProtect::Microphone {

class Session final : public ISession {
 public:
  // A default Session reports zeros and empty strings, never null string pointers.
  Session() = default;
  // Copies every slot of `source`; a null string becomes empty.
  explicit Session(const ISession& source);

  uint32_t GetProcessId() const override { return process_id_; }
  // The pointer stays valid only while this Session lives and is not assigned to.
  const char16_t* GetFirstString() const override { return first_string_.c_str(); }
  const char16_t* GetSecondString() const override { return second_string_.c_str(); }
  const char16_t* GetProcessPath() const override { return process_path_.c_str(); }
  const char16_t* GetApplicationDisplayName() const override { return display_name_.c_str(); }
  const char16_t* GetFifthString() const override { return fifth_string_.c_str(); }
  const char16_t* GetDeviceName() const override { return device_name_.c_str(); }
  uint8_t GetFirstFlag() const override { return first_flag_; }
  uint8_t GetSecondFlag() const override { return second_flag_; }
  uint8_t IsNotify() const override { return notify_; }
  uint32_t GetFlags() const override { return flags_; }
  uint64_t GetEventId() const override { return event_id_; }
  uint64_t GetFirstValue() const override { return first_value_; }
  uint64_t GetSecondValue() const override { return second_value_; }

 private:
  // Declared in the order the constructor copies them; reordering these changes the order in which
  // the source's getters are called.
  uint32_t process_id_ = 0;
  std::u16string first_string_;
  std::u16string second_string_;
  std::u16string process_path_;
  std::u16string display_name_;
  std::u16string fifth_string_;
  std::u16string device_name_;
  uint8_t first_flag_ = 0;
  uint8_t second_flag_ = 0;
  uint8_t notify_ = 0;
  uint32_t flags_ = 0;
  uint64_t event_id_ = 0;
  uint64_t first_value_ = 0;
  uint64_t second_value_ = 0;
};

}  // namespace PrivacyProtect::Microphone
