#include "common/placeholders.h"

#include <string>

namespace common {

std::u16string ExpandProductPlaceholders(IProductInfoUI* product_info, std::u16string text) {
  const size_t length = text.size();
  if (product_info == nullptr || length < 5 || text.find(u"<#") == std::u16string::npos) return text;

  // Grow by half each time the expansion does not fit, up to a bound that no sane expansion reaches.
  const size_t limit = 10 * length + 64;
  std::u16string buffer;
  for (size_t capacity = (3 * length + 1) / 2; capacity <= limit; capacity = (3 * capacity + 1) / 2) {
    buffer.assign(capacity, u'\0');
    if (product_info->ExpandPlaceholders(buffer.data(), static_cast<uint32_t>(capacity), text.c_str())) {
      buffer.back() = u'\0';  // the expansion's own terminator is not trusted
      buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
      return buffer;
    }
  }
  return text;
}

}  // namespace common
