#pragma once
// How much memory the process uses, for benchmarks that check that memory stays flat.

#include <cstdint>

namespace platform {

// Bytes of the process's memory resident now; 0 when the platform cannot tell.
uint64_t ResidentBytes();

}  // namespace platform
