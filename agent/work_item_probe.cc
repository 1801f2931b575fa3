/*
 * Hands out work items bound to the probe: Execute runs the body and then counts a run, while
 * Release counts a release and deletes the item. The two counters sit under one mutex, and every
 * change wakes the waiters on changed_.
 */
#include "agent/work_item_probe.h"

#include <utility>

namespace agent {

class WorkItemProbe::Item final : public EqWorkItem {
 public:
  Item(WorkItemProbe& probe, std::function<void()> body) : probe_(probe), body_(std::move(body)) {}
  void Release() override {
    probe_.Count(Counter::kReleases);
    delete this;
  }
  void Execute() override {
    if (body_) body_();
    // The run is counted only after the body returns, so a waiter never sees a run whose body is
    // still going.
    probe_.Count(Counter::kRuns);
  }

 private:
  WorkItemProbe& probe_;
  std::function<void()> body_;
};

EqWorkItem* WorkItemProbe::NewItem(std::function<void()> body) { return new Item(*this, std::move(body)); }

void WorkItemProbe::Count(Counter counter) {
  {
    common::MutexLock lock(mutex_);
    ++(counter == Counter::kRuns ? runs_ : releases_);
  }
  // Waiters are woken after the lock is released, so they can take it at once.
  changed_.NotifyAll();
}

bool WorkItemProbe::Wait(Counter counter, int count, std::chrono::milliseconds timeout) const {
  common::MutexLock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while ((counter == Counter::kRuns ? runs_ : releases_) < count) {
    // On a time-out the counter is checked once more, so an increment that lands right at the
    // deadline still counts as success.
    if (!changed_.WaitUntil(lock, deadline)) return (counter == Counter::kRuns ? runs_ : releases_) >= count;
  }
  return true;
}

int WorkItemProbe::runs() const {
  common::MutexLock lock(mutex_);
  return runs_;
}

int WorkItemProbe::releases() const {
  common::MutexLock lock(mutex_);
  return releases_;
}

bool WorkItemProbe::WaitForRuns(int count, std::chrono::milliseconds timeout) const {
  return Wait(Counter::kRuns, count, timeout);
}

bool WorkItemProbe::WaitForReleases(int count, std::chrono::milliseconds timeout) const {
  return Wait(Counter::kReleases, count, timeout);
}

}  // namespace agent
