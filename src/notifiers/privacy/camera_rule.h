#pragma once
// A rule handed to the camera protection: the application it is about, the user it is for, and the
// component's two values.

#include <cstdint>
#include <string>

#include "components/privacy_protection.h"

namespace PrivacyProtect::Camera {

class Rule final : public IRule {
 public:
  Rule(std::u16string application_path, std::u16string display_name, std::u16string user_sid, uint32_t first_value,
       uint32_t second_value)
      : application_path_(std::move(application_path)),
        display_name_(std::move(display_name)),
        user_sid_(std::move(user_sid)),
        first_value_(first_value),
        second_value_(second_value) {}

  const char16_t* GetApplicationPath() const override { return application_path_.c_str(); }
  const char16_t* GetApplicationDisplayName() const override { return display_name_.c_str(); }
  const char16_t* GetUserSid() const override { return user_sid_.c_str(); }
  void GetFirstValue(uint32_t& value) const override { value = first_value_; }
  void GetSecondValue(uint32_t& value) const override { value = second_value_; }

 private:
  std::u16string application_path_;
  std::u16string display_name_;
  std::u16string user_sid_;
  uint32_t first_value_;
  uint32_t second_value_;
};

}  // namespace PrivacyProtect::Camera
