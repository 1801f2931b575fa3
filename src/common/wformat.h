#pragma once
// Wide printf-style formatting, the one formatter of the code base.
//
// Conversions: %s (wide string), %S (narrow string), %c, %d %i %u %x %X %o, with the length prefixes
// h, l (32-bit, as on Windows), ll and I64 (64-bit), I32, z/I (pointer-sized), %p, %%, flags
// "-+ #0", width and precision (also "*"). Formats from translations are untrusted: a conversion
// without a matching argument, an unknown conversion and %n are copied to the output as written and
// never read memory.
//
// The rules follow the Windows wide printf family on every platform:
// - %s and %c take wide text, %S and %C narrow (UTF-8) text; "h" forces narrow, "l" or "w" wide
//   (%hs, %ls, %ws, %hc, %lc). A null string prints "(null)". The precision of a string counts the
//   code units read, so a bounded buffer without a terminator is never overrun; a UTF-8 sequence
//   cut by the precision is dropped whole.
// - Integer sizes: none and "l" and "I32" 32-bit, "hh" 8-bit, "h" 16-bit, "ll", "I64" and "j"
//   64-bit, "z", "I" and "t" pointer-sized. The argument is cut to that size, so %d of a 64-bit value
//   prints its low 32 bits as a signed number, as the platform would.
// - %p prints the pointer as upper-case hex digits, two per byte, without a prefix.
// - The "0" flag also pads strings and characters with zeros.
// - Floating-point conversions are not supported: the product never formats floating values.
//
// One formatting core reads its arguments from one of two sources:
// - FormatWideV: C variadic arguments, for formats written in code (log lines). The format is trusted
//   to match its arguments, as with any printf.
// - FormatWide / FormatWideArgs: typed arguments, for formats loaded at run time. A conversion is
//   all-or-nothing: when any argument it needs (a "*" width or precision, or the value) is missing or of
//   a kind that does not fit, the whole conversion is copied as written and consumes no argument, so
//   the next conversion is offered the same argument. Integer conversions take signed or unsigned
//   arguments, string conversions take wide or narrow text (converted as needed), %c takes an integer,
//   %p takes a pointer or an integer.
//
// Widths and precisions are clamped to kMaxFieldWidth, so a hostile "%999999999d" cannot allocate
// gigabytes.

#include <array>
#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace common {

inline constexpr int kMaxFieldWidth = 4096;

// Formats with C variadic arguments of the types the conversions name (see above).
std::u16string FormatWideV(const char16_t* format, va_list args);

// One typed argument. Text arguments are views: the text must outlive the formatting call.
class FormatArg {
 public:
  using Value = std::variant<int64_t, uint64_t, std::u16string_view, std::string_view, const void*>;

  template <std::integral T>
  FormatArg(T value) {  // NOLINT(google-explicit-constructor): arguments convert implicitly.
    if constexpr (std::is_signed_v<T>) {
      value_ = static_cast<int64_t>(value);
    } else {
      value_ = static_cast<uint64_t>(value);
    }
  }
  FormatArg(const char16_t* text) : value_(text != nullptr ? std::u16string_view(text) : kNullWide) {}  // NOLINT
  FormatArg(std::u16string_view text) : value_(text) {}                                                 // NOLINT
  FormatArg(const std::u16string& text) : value_(std::u16string_view(text)) {}                          // NOLINT
  FormatArg(const char* text) : value_(text != nullptr ? std::string_view(text) : kNullNarrow) {}       // NOLINT
  FormatArg(std::string_view text) : value_(text) {}                                                    // NOLINT
  FormatArg(const std::string& text) : value_(std::string_view(text)) {}                                // NOLINT
  FormatArg(const void* pointer) : value_(pointer) {}                                                   // NOLINT

  const Value& value() const { return value_; }

 private:
  static constexpr std::u16string_view kNullWide = u"(null)";
  static constexpr std::string_view kNullNarrow = "(null)";
  Value value_;
};

// Formats an untrusted format with typed arguments (see above). Never fails.
std::u16string FormatWide(std::u16string_view format, std::span<const FormatArg> args);

template <class... Args>
std::u16string FormatWideArgs(std::u16string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatWide(format, list);
}

}  // namespace common
