// The wide formatter on the shapes it meets most: log lines formatted from code, translated
// texts with typed arguments, and long strings.

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <string>

#include "common/wformat.h"

namespace {

// Gathers the variadic arguments into a `va_list` for the C-style formatting path; `va_end`
// follows once the list has been consumed.
std::u16string FormatC(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = common::FormatWideV(format, args);
  va_end(args);
  return text;
}

// Four wide strings, an int and a 64-bit unsigned value read through `%I64u`.
void BM_LogLineFromCode(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatC(u"Access %s for process %s pid %d accessing camera device %s [event id: %I64u]",
                                     u"ALLOWED", u"/usr/bin/conference-app", 4242, u"Integrated Camera",
                                     uint64_t{1234567890123}));
  }
}
BENCHMARK(BM_LogLineFromCode);

// Typed-argument path, with non-ASCII text and a zero-padded hex field.
void BM_TranslatedTextWithTypedArguments(benchmark::State& state) {
  const std::u16string name = u"Wi-Fi Netzwerk \"Café Zentral\"";
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        common::FormatWideArgs(u"%s ist ungeschützt: %d Geräte, zuletzt %08llx", name, 12, uint64_t{0xABCDEF}));
  }
}
BENCHMARK(BM_TranslatedTextWithTypedArguments);

void BM_LongNarrowString(benchmark::State& state) {
  // Narrow text of `range(0)` bytes, converted to wide through `%S`.
  const std::string text(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(common::FormatWideArgs(u"[%S]", text));
  // Reports input bytes, so throughput can be compared across sizes.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
// With the default multiplier of 8 this runs 64, 512, 4096, 32768 and 65536.
BENCHMARK(BM_LongNarrowString)->Range(64, 64 << 10);

}  // namespace
