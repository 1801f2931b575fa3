#pragma once
// A little-endian cursor over a binary record another component sent. Every read is bounds-checked:
// a read that needs more bytes than remain takes none, marks the reader past the end, and every later
// read fails too, so a cut record keeps the fields read before the cut and leaves the rest as they
// were. Counts come from the sender and are never trusted: a count near 2^31, or negative, cannot
// make a read leave the record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace common {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Each answers false, leaving `value` as it was, when the record ends before the field does.
  bool Read(uint32_t& value) { return ReadLittleEndian(value); }
  bool Read(int32_t& value);
  bool Read(uint64_t& value) { return ReadLittleEndian(value); }
  // A 32-bit signed count of UTF-16 code units, then the units; a count of 0 or less is empty.
  bool ReadCountedUtf16(std::u16string& value);
  // A 32-bit signed count of bytes, then the bytes; a count of 0 or less is empty.
  bool ReadCountedBytes(std::string& value);

  bool past_end() const { return past_end_; }

 private:
  template <class T>
  bool ReadLittleEndian(T& value) {
    if (!Take(sizeof(T))) return false;
    T read = 0;
    for (size_t i = 0; i < sizeof(T); ++i) read |= static_cast<T>(static_cast<T>(bytes_[at_ - sizeof(T) + i]) << (8 * i));
    value = read;
    return true;
  }
  // Reads the count and makes sure `unit_size` times it remains; the count's units are then at
  // bytes_[at_ - taken].
  bool TakeCounted(size_t unit_size, size_t& count);
  // Advances over `size` bytes, or marks the reader past the end.
  bool Take(uint64_t size);

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool past_end_ = false;
};

}  // namespace common
