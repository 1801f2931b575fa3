#pragma once
// The nesting depth of the calling thread's trace lines.

#include <cstdint>

namespace lethrin {

// Takes one nesting step (logging::kNestingEnter, kNestingLeave or kNestingNone) on the calling
// thread and answers the depth its line is written at: an entry line is written at the depth before
// it opens a level, an exit line at the depth after it closes one. The depth never falls below 0, so
// an unmatched exit cannot shift later lines.
int StepNesting(uint16_t step);

}  // namespace lethrin
