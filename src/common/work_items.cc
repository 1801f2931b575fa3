#include "common/work_items.h"

namespace qv::framework {

uint32_t post(IEqPoster& poster, const char16_t* task_name, WorkItemPtr item) {
  EqWorkItem* raw = item.release();
  const uint32_t result = poster.Post(task_name, nullptr, &raw, 0, 0, nullptr);
  ReleaseWorkItem(raw);  // still set: the poster did not take it
  return result;
}

}  // namespace qv::framework
