// Untrusted formats with typed arguments of any kind: the formatter must never read past its input,
// crash, or produce output out of proportion to it.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/wformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Argument texts live here so the views in the arguments stay valid.
  std::vector<std::u16string> wide_texts;
  std::vector<std::string> narrow_texts;
  std::vector<common::FormatArg> args;
  size_t text_units = 0;
  const size_t count = input.ConsumeIntegralInRange<size_t>(0, 8);
  wide_texts.reserve(count);
  narrow_texts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
      case 0:
        args.emplace_back(input.ConsumeIntegral<int64_t>());
        break;
      case 1:
        args.emplace_back(input.ConsumeIntegral<uint64_t>());
        break;
      case 2: {
        const std::string bytes = input.ConsumeRandomLengthString(64);
        wide_texts.emplace_back(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
        args.emplace_back(std::u16string_view(wide_texts.back()));
        text_units += wide_texts.back().size();
        break;
      }
      case 3:
        narrow_texts.push_back(input.ConsumeRandomLengthString(64));
        args.emplace_back(std::string_view(narrow_texts.back()));
        text_units += narrow_texts.back().size() * 2;  // a byte may become a surrogate pair at most
        break;
      default:
        args.emplace_back(reinterpret_cast<const void*>(input.ConsumeIntegral<uintptr_t>()));
        break;
    }
  }
  const std::string rest = input.ConsumeRemainingBytesAsString();
  const std::u16string format(reinterpret_cast<const char16_t*>(rest.data()), rest.size() / 2);

  const std::u16string out = common::FormatWide(format, args);

  // Each conversion is at least two units of format and writes at most one padded field.
  const size_t bound = format.size() + (format.size() / 2) * (common::kMaxFieldWidth + 64) + text_units;
  if (out.size() > bound) __builtin_trap();
  return 0;
}
