#pragma once
// Where the library's messages live: made one after another and kept, at addresses never reused,
// until the library is unloaded (see message.h for why).

#include <deque>

#include "common/mutex.h"
#include "message.h"

namespace orvane {

class MessageArena {
 public:
  explicit MessageArena(DeliveryPool& pool) : pool_(pool) {}
  MessageArena(const MessageArena&) = delete;
  MessageArena& operator=(const MessageArena&) = delete;

  // A new message holding one reference, or null when memory is exhausted.
  Message* Acquire() EXCLUDES(mutex_);
  MessageCounts& counts() { return counts_; }

 private:
  DeliveryPool& pool_;
  MessageCounts counts_;
  common::Mutex mutex_;
  std::deque<Message> messages_ GUARDED_BY(mutex_);  // a deque never moves what it holds
};

}  // namespace orvane
