/*
 * Bounds-checked reads over a byte span. Each field read goes through Take, which advances at_
 * only when enough bytes remain and otherwise sets past_end_ for good.
 */
#include "common/byte_reader.h"

#include <utility>

namespace common {

bool ByteReader::Take(uint64_t size) {
  // The remaining length is compared, not at_ plus size, so a huge size cannot wrap around past
  // the end.
  if (past_end_ || static_cast<uint64_t>(bytes_.size() - at_) < size) {
    past_end_ = true;
    return false;
  }
  at_ += static_cast<size_t>(size);
  return true;
}

bool ByteReader::Read(int32_t& value) {
  uint32_t bits = 0;
  if (!Read(bits)) return false;
  value = static_cast<int32_t>(bits);
  return true;
}

bool ByteReader::TakeCounted(size_t unit_size, size_t& count) {
  int32_t declared = 0;
  if (!Read(declared)) return false;
  // A negative declared count becomes 0. For example, -5 reads as an empty value that takes no
  // bytes beyond the count itself.
  count = declared > 0 ? static_cast<size_t>(declared) : 0;
  // At most 2^31 - 1 units of at most two bytes: the product fits in 64 bits, whatever size_t is.
  return Take(static_cast<uint64_t>(count) * unit_size);
}

bool ByteReader::ReadCountedUtf16(std::u16string& value) {
  size_t count = 0;
  if (!TakeCounted(sizeof(char16_t), count)) return false;
  const uint8_t* units = bytes_.data() + at_ - count * sizeof(char16_t);
  std::u16string read(count, u'\0');
  for (size_t i = 0; i < count; ++i) read[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
  value = std::move(read);
  return true;
}

bool ByteReader::ReadCountedBytes(std::string& value) {
  size_t count = 0;
  if (!TakeCounted(1, count)) return false;
  value.assign(reinterpret_cast<const char*>(bytes_.data() + at_ - count), count);
  return true;
}

}  // namespace common
