#pragma once
// The newest entries of one of the agent's records (timeline entries, popup results, registry writes),
// within a limit that a long run sets so that its memory stays flat; all are kept by default. Not
// thread-safe: its owner guards it.

#include <cstddef>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

namespace agent {

template <class T>
class History {
 public:
  void Add(T entry) {
    entries_.push_back(std::move(entry));
    Trim();
  }
  void SetLimit(size_t limit) {
    limit_ = limit;
    Trim();
  }

  std::vector<T> All() const { return {entries_.begin(), entries_.end()}; }
  template <class Keep>
  std::vector<T> Where(Keep keep) const {
    std::vector<T> kept;
    for (const T& entry : entries_) {
      if (keep(entry)) kept.push_back(entry);
    }
    return kept;
  }

 private:
  void Trim() {
    while (entries_.size() > limit_) entries_.pop_front();
  }

  std::deque<T> entries_;
  size_t limit_ = std::numeric_limits<size_t>::max();
};

}  // namespace agent
