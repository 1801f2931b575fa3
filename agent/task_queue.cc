/*
 * Keeps tasks in a map ordered by (due time, id) with an id-to-key index beside it, so the map's
 * first entry is the next task due and a cancel by id finds its entry directly; each method
 * updates both maps together.
 */
#include "agent/task_queue.h"

namespace agent {

TaskId TaskQueue::Add(int64_t due_ms, Task task) {
  // Ids only grow, so among tasks due at the same time the one scheduled earlier sorts first.
  const TaskId id = next_id_++;
  const Key key{due_ms, id};
  tasks_.emplace(key, std::move(task));
  keys_.emplace(id, key);
  return id;
}

bool TaskQueue::Remove(TaskId id, Task* out) {
  const auto key = keys_.find(id);
  if (key == keys_.end()) return false;
  const auto task = tasks_.find(key->second);
  *out = std::move(task->second);
  tasks_.erase(task);
  keys_.erase(key);
  return true;
}

bool TaskQueue::PopDue(int64_t now_ms, Task* out) {
  if (tasks_.empty() || tasks_.begin()->first.first > now_ms) return false;
  const auto first = tasks_.begin();
  *out = std::move(first->second);
  keys_.erase(first->first.second);
  tasks_.erase(first);
  return true;
}

std::optional<int64_t> TaskQueue::NextDue() const {
  if (tasks_.empty()) return std::nullopt;
  return tasks_.begin()->first.first;
}

std::vector<Task> TaskQueue::TakeAll() {
  std::vector<Task> all;
  all.reserve(tasks_.size());
  for (auto& [key, task] : tasks_) all.push_back(std::move(task));
  tasks_.clear();
  keys_.clear();
  return all;
}

}  // namespace agent
