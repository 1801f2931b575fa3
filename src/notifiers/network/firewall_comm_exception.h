#pragma once
// What setting up the firewall's request channel throws. Copies share one immutable message.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace firewall::comm {

class exception : public std::exception {
 public:
  static constexpr uint32_t kInitializationError = 1;

  exception(uint32_t id, std::u16string message)
      : id_(id), message_(std::make_shared<const std::u16string>(std::move(message))) {}

  // The same text for every kind: the kind is in id().
  const char* what() const noexcept override {
    return "firewall::comm::exception. Check id member for the type of exception.";
  }
  virtual const std::u16string& message() const noexcept { return *message_; }
  uint32_t id() const noexcept { return id_; }

 private:
  uint32_t id_;
  std::shared_ptr<const std::u16string> message_;
};

// "firewall::comm::initialization_error (<detail>)", id 1.
class initialization_error : public exception {
 public:
  explicit initialization_error(const std::u16string& detail)
      : exception(kInitializationError, u"firewall::comm::initialization_error (" + detail + u")") {}
};

}  // namespace firewall::comm
