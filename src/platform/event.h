#pragma once
// Events one party sets and another waits for, across threads of the process: the Wi-Fi agent makes
// one, hands the product its handle, and waits until the product sets it.

#include <chrono>

namespace platform {

// An event by its handle, as another component hands it over: a Windows event handle; on Linux the
// address of an OwnedEvent of this process. Null names no event.
using EventHandle = void*;

// Sets the event, waking whoever waits on it; it stays set. False for a null handle or when the
// system refuses (a handle that names no event).
bool SetEvent(EventHandle handle);

// An event this process makes: not set at first, set for good once set (manual reset), closed when
// it goes. Its handle may be set from any thread while it lives.
class OwnedEvent {
 public:
  OwnedEvent();
  ~OwnedEvent();
  OwnedEvent(const OwnedEvent&) = delete;
  OwnedEvent& operator=(const OwnedEvent&) = delete;

  // False when the system could not make it.
  explicit operator bool() const { return handle_ != nullptr; }
  // What another party sets it by; null when it could not be made.
  EventHandle handle() const { return handle_; }
  // True once the event is set, waiting at most `timeout` (of real time; zero only looks); false when
  // the time ran out first or there is no event.
  bool Wait(std::chrono::milliseconds timeout) const;

 private:
  EventHandle handle_ = nullptr;
};

}  // namespace platform
