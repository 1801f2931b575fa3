/*
 * Counts each root's unfinished deliveries under one lock. Open numbers the roots in order, Add
 * and Done move a root's count, and WaitForEarlierRoots waits on the ordered map's smallest root.
 */
#include "flush_tracker.h"

#include <algorithm>

namespace orvane {

uint64_t FlushTracker::Open(size_t deliveries) {
  common::MutexLock lock(mutex_);
  const uint64_t root = next_root_++;
  // A post with no deliveries leaves no entry, so a flush never waits for it.
  if (deliveries > 0) pending_[root] = deliveries;
  return root;
}

void FlushTracker::Add(uint64_t root) {
  common::MutexLock lock(mutex_);
  ++pending_[root];
}

void FlushTracker::Done(uint64_t root, size_t count) noexcept {
  if (count == 0) return;
  common::MutexLock lock(mutex_);
  const auto it = pending_.find(root);
  if (it == pending_.end()) return;
  // Clamped: an excess Done empties the root instead of wrapping below zero.
  it->second -= std::min(count, it->second);
  if (it->second == 0) {
    pending_.erase(it);
    done_.NotifyAll();
  }
}

void FlushTracker::WaitForEarlierRoots() {
  common::MutexLock lock(mutex_);
  const uint64_t mark = next_root_;
  while (!pending_.empty() && pending_.begin()->first < mark) done_.Wait(lock);
}

}  // namespace orvane
