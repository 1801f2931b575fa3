/*
 * Implements events as a heap Event whose address is the handle. SetEvent raises its flag under
 * the mutex and wakes every waiter. Wait sleeps on the condition until the flag is raised or the
 * deadline passes.
 */
#include "platform/event.h"

#include <new>

#include "common/mutex.h"

namespace platform {
namespace {

// What an event handle points at on Linux: events never leave the process.
struct Event {
  common::Mutex mutex;
  common::CondVar changed;
  bool set GUARDED_BY(mutex) = false;
};

}  // namespace

bool SetEvent(EventHandle handle) {
  if (handle == nullptr) return false;
  auto* event = static_cast<Event*>(handle);
  common::MutexLock lock(event->mutex);
  event->set = true;
  event->changed.NotifyAll();
  return true;
}

// nothrow new leaves the handle null when allocation fails.
OwnedEvent::OwnedEvent() : handle_(new (std::nothrow) Event) {}

OwnedEvent::~OwnedEvent() { delete static_cast<Event*>(handle_); }

bool OwnedEvent::Wait(std::chrono::milliseconds timeout) const {
  if (handle_ == nullptr) return false;
  auto* event = static_cast<Event*>(handle_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  common::MutexLock lock(event->mutex);
  while (!event->set) {
    // The flag is checked again after a timeout, since a set can race the deadline.
    if (!event->changed.WaitUntil(lock, deadline) && !event->set) return false;
  }
  return true;
}

}  // namespace platform
