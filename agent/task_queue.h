#pragma once
// The ordered set of scheduled tasks both scheduler drivers keep: by due time, ties in scheduling
// order. Not thread-safe: its owner guards it.

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "agent/scheduler.h"

namespace agent {

class TaskQueue {
 public:
  TaskId Add(int64_t due_ms, Task task);
  // Takes the task out; false when unknown.
  bool Remove(TaskId id, Task* out);
  // Takes the first task due at or before `now_ms`; false when none is due.
  bool PopDue(int64_t now_ms, Task* out);
  std::optional<int64_t> NextDue() const;
  // Takes every task out.
  std::vector<Task> TakeAll();
  bool empty() const { return tasks_.empty(); }

 private:
  using Key = std::pair<int64_t, TaskId>;  // due time, then scheduling order
  std::map<Key, Task> tasks_;
  std::unordered_map<TaskId, Key> keys_;
  TaskId next_id_ = 1;
};

}  // namespace agent
