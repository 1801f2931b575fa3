#include "common/exception_guard.h"

#include "common/logging.h"

namespace common {

void LogException(const char16_t* function, const char* what) noexcept {
  try {
    logging::Printf(logging::kLevelWarning, function, u"exception: %S", what);
  } catch (...) {
    // Out of memory even for the line: nothing more can be said.
  }
}

}  // namespace common
