#include "platform/posix/case_fold.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform::posix {
namespace {

// A run of lower-case letters and the distance to their upper case. Mixed runs (Latin Extended,
// parts of Cyrillic) alternate upper and lower case; only the units of the lower parity move.
struct FoldRange {
  char16_t first;
  char16_t last;
  int16_t delta;
  enum Units : uint8_t { kAll, kOdd, kEven } units;
};

constexpr auto kRanges = std::to_array<FoldRange>({
    {0x0061, 0x007A, -32, FoldRange::kAll},   // a-z
    {0x00B5, 0x00B5, 743, FoldRange::kAll},   // micro sign -> Greek capital mu
    {0x00E0, 0x00F6, -32, FoldRange::kAll},   // à-ö
    {0x00F8, 0x00FE, -32, FoldRange::kAll},   // ø-þ
    {0x00FF, 0x00FF, 121, FoldRange::kAll},   // ÿ -> Ÿ
    {0x0101, 0x012F, -1, FoldRange::kOdd},    // Latin Extended-A pairs
    {0x0131, 0x0131, -232, FoldRange::kAll},  // dotless i -> I
    {0x0133, 0x0137, -1, FoldRange::kOdd},
    {0x013A, 0x0148, -1, FoldRange::kEven},
    {0x014B, 0x0177, -1, FoldRange::kOdd},
    {0x017A, 0x017E, -1, FoldRange::kEven},
    {0x017F, 0x017F, -300, FoldRange::kAll},  // long s -> S
    {0x03AC, 0x03AC, -38, FoldRange::kAll},   // Greek accented vowels
    {0x03AD, 0x03AF, -37, FoldRange::kAll},
    {0x03B1, 0x03C1, -32, FoldRange::kAll},   // α-ρ
    {0x03C2, 0x03C2, -31, FoldRange::kAll},   // final sigma -> Σ
    {0x03C3, 0x03CB, -32, FoldRange::kAll},   // σ-ϋ
    {0x03CC, 0x03CC, -64, FoldRange::kAll},
    {0x03CD, 0x03CE, -63, FoldRange::kAll},
    {0x0430, 0x044F, -32, FoldRange::kAll},   // а-я
    {0x0450, 0x045F, -80, FoldRange::kAll},   // ѐ-џ
    {0x0461, 0x0481, -1, FoldRange::kOdd},    // Cyrillic pairs
    {0x048B, 0x04BF, -1, FoldRange::kOdd},
    {0x04C2, 0x04CE, -1, FoldRange::kEven},
    {0x04CF, 0x04CF, -15, FoldRange::kAll},
    {0x04D1, 0x052F, -1, FoldRange::kOdd},
    {0x0561, 0x0586, -48, FoldRange::kAll},   // Armenian
    {0x1E01, 0x1E95, -1, FoldRange::kOdd},    // Latin Extended Additional pairs
    {0x1EA1, 0x1EFF, -1, FoldRange::kOdd},
    {0xFF41, 0xFF5A, -32, FoldRange::kAll},   // full-width a-z
});
static_assert(std::ranges::is_sorted(kRanges, {}, &FoldRange::first),
              "UpperCase stops at the first range past the unit");

char16_t UpperCase(char16_t unit) {
  for (const FoldRange& range : kRanges) {
    if (unit < range.first) break;  // ranges are in ascending order
    if (unit > range.last) continue;
    const bool odd = (unit & 1u) != 0;
    const bool moves = range.units == FoldRange::kAll || (range.units == FoldRange::kOdd) == odd;
    return moves ? static_cast<char16_t>(unit + range.delta) : unit;
  }
  return unit;
}

}  // namespace

std::u16string FoldCase(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& unit : folded) unit = UpperCase(unit);
  return folded;
}

}  // namespace platform::posix
