#pragma once
// The library's callers are C (and its threads have no one to report to): no exception, such as memory
// exhaustion or a thread that cannot start, may leave an operation. NoThrow answers `failure` instead.

namespace orvane {

template <class Result, class Operation>
Result NoThrow(Result failure, Operation operation) noexcept {
  try {
    return operation();
  } catch (...) {
    return failure;
  }
}

template <class Operation>
void NoThrow(Operation operation) noexcept {
  try {
    operation();
  } catch (...) {
  }
}

}  // namespace orvane
