/*
 * Keeps the errors of live FileFault objects by operation name; the exported BrenwickFileFault
 * answers the error set for an operation, or 0, ignoring the path.
 */
#include "support/file_faults.h"

#include <map>
#include <mutex>

#include "platform/export.h"
#include "platform/file.h"

namespace {

std::mutex g_mutex;
std::map<std::string, uint32_t> g_faults;

}  // namespace

namespace test {

FileFault::FileFault(std::string operation, uint32_t error) : operation_(std::move(operation)) {
  const std::lock_guard lock(g_mutex);
  // A second fault on the same operation overwrites the error, and the destruction of either one
  // removes the entry.
  g_faults[operation_] = error;
}

FileFault::~FileFault() {
  const std::lock_guard lock(g_mutex);
  g_faults.erase(operation_);
}

}  // namespace test

BRENWICK_EXPORT_C uint32_t BrenwickFileFault(const char* operation, const char16_t* /*path*/) {
  const std::lock_guard lock(g_mutex);
  const auto found = g_faults.find(operation);
  return found != g_faults.end() ? found->second : 0;
}
static_assert(std::is_same_v<decltype(&BrenwickFileFault), platform::BrenwickFileFaultFn>);
