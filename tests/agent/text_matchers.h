#pragma once
// Matchers for the agent's UTF-16 records.

#include <gmock/gmock.h>

#include <string>
#include <string_view>

#include "agent/text.h"

namespace agent {

// The UTF-16 text contains `part`.
MATCHER_P(HasText, part, "contains \"" + ToUtf8(std::u16string_view(part)) + "\"") {
  return std::u16string_view(arg).find(std::u16string_view(part)) != std::u16string_view::npos;
}

}  // namespace agent
