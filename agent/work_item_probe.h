#pragma once
// A test helper: work items that count how often they ran and were released.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "host/event_queue.h"
#include "host/work_item.h"

namespace agent {

class WorkItemProbe {
 public:
  WorkItemProbe() = default;
  WorkItemProbe(const WorkItemProbe&) = delete;
  WorkItemProbe& operator=(const WorkItemProbe&) = delete;

  // A new item that runs `body` on Execute; the probe must outlive it.
  EqWorkItem* NewItem(std::function<void()> body = {});

  int runs() const;
  int releases() const;
  // Waits until `count` runs have ended (real threads); false on time-out.
  bool WaitForRuns(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool WaitForReleases(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  class Item;
  void Count(int& counter);

  mutable std::mutex mutex_;  // guards the counters
  mutable std::condition_variable changed_;
  int runs_ = 0;
  int releases_ = 0;
};

}  // namespace agent
