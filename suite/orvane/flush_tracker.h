#pragma once
// What flush waits for on one bus: the deliveries still to end, counted under the post they come from
// (their root). A post opens a root numbered after every earlier one; a reply is counted under the root
// of the message it answers, so a flush also waits for replies to replies. A delivery's count ends only
// after the library gave back its reference, so that a flush that returns leaves no reference of the
// library's behind.
//
// Shared by the bus and by every message sent on it: a message may outlive its bus.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "common/mutex.h"

namespace orvane {

class FlushTracker {
 public:
  // A post with `deliveries` deliveries: answers its root.
  uint64_t Open(size_t deliveries) EXCLUDES(mutex_);
  // One more delivery (a reply) under `root`, which may have ended already.
  void Add(uint64_t root) EXCLUDES(mutex_);
  // `count` deliveries under `root` ended (or were not made after all). Never throws.
  void Done(uint64_t root, size_t count = 1) noexcept EXCLUDES(mutex_);
  // Returns once no delivery under a root opened before the call is left. Waits holding no other lock.
  void WaitForEarlierRoots() EXCLUDES(mutex_);

 private:
  common::Mutex mutex_;
  common::CondVar done_;
  uint64_t next_root_ GUARDED_BY(mutex_) = 1;
  std::map<uint64_t, size_t> pending_ GUARDED_BY(mutex_);  // root -> deliveries not ended
};

// Where one delivery is counted; no tracker: nowhere (a reply to a message never sent).
struct FlushTicket {
  std::shared_ptr<FlushTracker> tracker;
  uint64_t root = 0;
};

}  // namespace orvane
