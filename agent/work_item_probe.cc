#include "agent/work_item_probe.h"

#include <utility>

namespace agent {

class WorkItemProbe::Item final : public EqWorkItem {
 public:
  Item(WorkItemProbe& probe, std::function<void()> body) : probe_(probe), body_(std::move(body)) {}
  void Release() override {
    probe_.Count(probe_.releases_);
    delete this;
  }
  void Execute() override {
    if (body_) body_();
    probe_.Count(probe_.runs_);
  }

 private:
  WorkItemProbe& probe_;
  std::function<void()> body_;
};

EqWorkItem* WorkItemProbe::NewItem(std::function<void()> body) { return new Item(*this, std::move(body)); }

void WorkItemProbe::Count(int& counter) {
  {
    std::lock_guard lock(mutex_);
    ++counter;
  }
  changed_.notify_all();
}

int WorkItemProbe::runs() const {
  std::lock_guard lock(mutex_);
  return runs_;
}

int WorkItemProbe::releases() const {
  std::lock_guard lock(mutex_);
  return releases_;
}

bool WorkItemProbe::WaitForRuns(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return runs_ >= count; });
}

bool WorkItemProbe::WaitForReleases(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return releases_ >= count; });
}

}  // namespace agent
