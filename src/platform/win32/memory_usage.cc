#include "platform/memory_usage.h"

// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <psapi.h>

namespace platform {

uint64_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}

}  // namespace platform
