#pragma once
// A test helper: work items that count how often they ran and were released.

#include <chrono>
#include <functional>

#include "common/mutex.h"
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
  enum class Counter { kRuns, kReleases };
  void Count(Counter counter) EXCLUDES(mutex_);
  bool Wait(Counter counter, int count, std::chrono::milliseconds timeout) const EXCLUDES(mutex_);

  mutable common::Mutex mutex_;
  mutable common::CondVar changed_;
  int runs_ GUARDED_BY(mutex_) = 0;
  int releases_ GUARDED_BY(mutex_) = 0;
};

}  // namespace agent
