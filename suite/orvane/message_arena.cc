/*
 * Makes each message in place at the deque's end and counts it as acquired and live.
 */
#include "message_arena.h"

#include "no_throw.h"

namespace orvane {

Message* MessageArena::Acquire() {
  // A failed allocation gives null instead of throwing.
  Message* message = NoThrow<Message*>(nullptr, [&] {
    common::MutexLock lock(mutex_);
    return &messages_.emplace_back(counts_, pool_);
  });
  if (message == nullptr) return nullptr;
  ++counts_.acquired;
  ++counts_.live;
  return message;
}

}  // namespace orvane
