#pragma once
// The observers a suite component fake calls back: registered and unregistered by the product, called
// by the test or the scenario. A registration left at shutdown is a leak.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "agent/text.h"

namespace agent {

template <class Sink>
class SinkRegistry {
 public:
  explicit SinkRegistry(std::u16string component) : component_(std::move(component)) {}

  // 0, or 87 for a null or already registered sink.
  uint32_t Add(Sink sink) {
    std::lock_guard lock(mutex_);
    if (sink == Sink{} || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return 87;
    sinks_.push_back(sink);
    return 0;
  }
  // 0, or 1168 when the sink is not registered.
  uint32_t Remove(Sink sink) {
    std::lock_guard lock(mutex_);
    const auto it = std::find(sinks_.begin(), sinks_.end(), sink);
    if (it == sinks_.end()) return 1168;
    sinks_.erase(it);
    return 0;
  }
  // The sinks registered now; the component calls them without holding its lock.
  std::vector<Sink> Snapshot() const {
    std::lock_guard lock(mutex_);
    return sinks_;
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return sinks_.size();
  }
  std::vector<std::u16string> Leaks() const {
    const size_t left = size();
    if (left == 0) return {};
    return {component_ + u": " + Decimal(static_cast<int64_t>(left)) + u" observer(s) never unregistered"};
  }

 private:
  const std::u16string component_;
  mutable std::mutex mutex_;  // guards sinks_
  std::vector<Sink> sinks_;
};

}  // namespace agent
