#include "nesting.h"

#include "common/log_abi.h"

namespace lethrin {
namespace {

// Per thread: each thread's calls nest on their own.
thread_local int depth = 0;

}  // namespace

int StepNesting(uint16_t step) {
  if (step == logging::kNestingEnter) return depth++;
  if (step == logging::kNestingLeave && depth > 0) --depth;
  return depth;
}

}  // namespace lethrin
