#pragma once
// No exception leaves the module: every entry the host calls (the two exports, the hub's interfaces,
// component sinks, popup handlers, work items) runs its body through Guarded, which logs an exception
// the body lets out under the entry's name and answers the entry's failure result instead.
//
//   uint32_t CBrenwick::Start() {
//     return common::Guarded(u"CBrenwick::Start", winerr::kFunctionFailed, [&] { return DoStart(); });
//   }

#include <exception>
#include <utility>

namespace common {

// Logs "exception: <what>" at the warning level under `function`; never throws.
void LogException(const char16_t* function, const char* what) noexcept;

template <class Result, class Body>
Result Guarded(const char16_t* function, Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    LogException(function, e.what());
  } catch (...) {
    LogException(function, "an exception of unknown type");
  }
  return failure;
}

template <class Body>
void Guarded(const char16_t* function, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& e) {
    LogException(function, e.what());
  } catch (...) {
    LogException(function, "an exception of unknown type");
  }
}

}  // namespace common
