#include "platform/event.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <algorithm>

namespace platform {

bool SetEvent(EventHandle handle) { return handle != nullptr && ::SetEvent(static_cast<HANDLE>(handle)) != 0; }

// Manual reset, not signalled, unnamed: only the handle reaches it.
OwnedEvent::OwnedEvent() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

OwnedEvent::~OwnedEvent() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

bool OwnedEvent::Wait(std::chrono::milliseconds timeout) const {
  if (handle_ == nullptr) return false;
  // INFINITE is one more than the longest wait; a longer time-out waits that long.
  const DWORD ms = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INFINITE - 1));
  return WaitForSingleObject(static_cast<HANDLE>(handle_), ms) == WAIT_OBJECT_0;
}

}  // namespace platform
