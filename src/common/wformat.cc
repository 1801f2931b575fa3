#include "common/wformat.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <optional>

#include "platform/text.h"

namespace common {
namespace {

constexpr unsigned kPointerBits = sizeof(void*) * 8;
constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

enum class TextWidth : uint8_t { kWide, kNarrow };

// One parsed conversion. `valid` is false for unknown conversions, %n and directives cut off by the
// end of the format; those are copied as written.
struct Directive {
  bool valid = false;
  size_t end = 0;  // index just past the directive
  char16_t type = 0;
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  bool width_from_arg = false;
  int width = 0;
  bool precision_from_arg = false;
  int precision = -1;  // -1: none
  unsigned bits = 32;  // integer size from the length prefix
  TextWidth text = TextWidth::kWide;
};

using TextArg = std::variant<std::u16string_view, std::string_view>;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a run of digits, saturating at the clamp so that no digit string can overflow.
int ReadNumber(std::u16string_view format, size_t& i) {
  int value = 0;
  for (; i < format.size() && IsDigit(format[i]); ++i) {
    value = std::min(value * 10 + (format[i] - u'0'), kMaxFieldWidth);
  }
  return value;
}

bool StartsWith(std::u16string_view format, size_t i, std::u16string_view prefix) {
  return format.substr(i, prefix.size()) == prefix;
}

// Length prefix, if any: sets the integer size and answers the text width it forces, if it does.
std::optional<TextWidth> ReadLength(std::u16string_view format, size_t& i, Directive& d) {
  struct Prefix {
    std::u16string_view text;
    unsigned bits;
    std::optional<TextWidth> text_width;
  };
  // Longer prefixes first, so "I64" is not read as "I" and "hh" not as "h".
  static constexpr Prefix kPrefixes[] = {
      {u"I64", 64, std::nullopt},         {u"I32", 32, std::nullopt},         {u"hh", 8, TextWidth::kNarrow},
      {u"ll", 64, std::nullopt},          {u"h", 16, TextWidth::kNarrow},     {u"l", 32, TextWidth::kWide},
      {u"w", 32, TextWidth::kWide},       {u"j", 64, std::nullopt},           {u"z", kPointerBits, std::nullopt},
      {u"t", kPointerBits, std::nullopt}, {u"I", kPointerBits, std::nullopt},
  };
  for (const Prefix& prefix : kPrefixes) {
    if (StartsWith(format, i, prefix.text)) {
      i += prefix.text.size();
      d.bits = prefix.bits;
      return prefix.text_width;
    }
  }
  return std::nullopt;
}

// Parses the directive that starts with the '%' at `percent`.
Directive ParseDirective(std::u16string_view format, size_t percent) {
  Directive d;
  size_t i = percent + 1;
  for (; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c == u'-') {
      d.left = true;
    } else if (c == u'+') {
      d.plus = true;
    } else if (c == u' ') {
      d.space = true;
    } else if (c == u'#') {
      d.alternate = true;
    } else if (c == u'0') {
      d.zero = true;
    } else {
      break;
    }
  }
  if (i < format.size() && format[i] == u'*') {
    d.width_from_arg = true;
    ++i;
  } else {
    d.width = ReadNumber(format, i);
  }
  if (i < format.size() && format[i] == u'.') {
    ++i;
    if (i < format.size() && format[i] == u'*') {
      d.precision_from_arg = true;
      ++i;
    } else {
      d.precision = ReadNumber(format, i);
    }
  }
  const std::optional<TextWidth> forced_text = ReadLength(format, i, d);
  if (i >= format.size()) {
    d.end = format.size();
    return d;
  }
  d.type = format[i];
  d.end = i + 1;
  switch (d.type) {
    case u'S':
    case u'C':
      d.text = forced_text.value_or(TextWidth::kNarrow);
      d.valid = true;
      break;
    case u's':
    case u'c':
      d.text = forced_text.value_or(TextWidth::kWide);
      d.valid = true;
      break;
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
    case u'p':
    case u'%':
      d.valid = true;
      break;
    default:  // unknown conversions and %n
      break;
  }
  return d;
}

// Applies a width taken from an argument: a negative one means left-justified.
void SetWidthFromArg(Directive& d, int64_t width) {
  if (width < 0) {
    d.left = true;
    width = width == std::numeric_limits<int64_t>::min() ? kMaxFieldWidth : -width;
  }
  d.width = static_cast<int>(std::min<int64_t>(width, kMaxFieldWidth));
}

// A negative precision taken from an argument means none.
void SetPrecisionFromArg(Directive& d, int64_t precision) {
  d.precision = precision < 0 ? -1 : static_cast<int>(std::min<int64_t>(precision, kMaxFieldWidth));
}

void AppendPadded(std::u16string& out, const Directive& d, std::u16string_view prefix, std::u16string_view body,
                  bool zero_padding) {
  const size_t length = prefix.size() + body.size();
  const size_t fill = static_cast<size_t>(d.width) > length ? d.width - length : 0;
  if (d.left) {
    out.append(prefix).append(body).append(fill, u' ');
  } else if (zero_padding) {
    out.append(prefix).append(fill, u'0').append(body);
  } else {
    out.append(fill, u' ').append(prefix).append(body);
  }
}

std::u16string Digits(uint64_t value, unsigned base, bool upper) {
  const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  std::u16string text;
  do {
    text.push_back(digits[value % base]);
    value /= base;
  } while (value != 0);
  std::reverse(text.begin(), text.end());
  return text;
}

void AppendInteger(std::u16string& out, const Directive& d, uint64_t raw) {
  const uint64_t mask = d.bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << d.bits) - 1;
  uint64_t value = raw & mask;
  const bool is_signed = d.type == u'd' || d.type == u'i';
  bool negative = false;
  if (is_signed && ((value >> (d.bits - 1)) & 1) != 0) {
    negative = true;
    value = (~value + 1) & mask;
  }
  const unsigned base = d.type == u'x' || d.type == u'X' ? 16 : d.type == u'o' ? 8 : 10;
  std::u16string digits = d.precision == 0 && value == 0 ? std::u16string() : Digits(value, base, d.type == u'X');
  if (d.precision > 0 && digits.size() < static_cast<size_t>(d.precision)) {
    digits.insert(0, d.precision - digits.size(), u'0');
  }
  std::u16string_view prefix;
  if (negative) {
    prefix = u"-";
  } else if (is_signed && d.plus) {
    prefix = u"+";
  } else if (is_signed && d.space) {
    prefix = u" ";
  } else if (d.alternate && value != 0 && base == 16) {
    prefix = d.type == u'X' ? u"0X" : u"0x";
  }
  if (d.alternate && base == 8 && (digits.empty() || digits[0] != u'0')) digits.insert(0, 1, u'0');
  AppendPadded(out, d, prefix, digits, d.zero && d.precision < 0);
}

void AppendPointer(std::u16string& out, const Directive& d, uint64_t bits) {
  std::u16string digits = Digits(bits, 16, true);
  digits.insert(0, sizeof(void*) * 2 - std::min(digits.size(), sizeof(void*) * 2), u'0');
  AppendPadded(out, d, {}, digits, false);
}

// Drops a UTF-8 sequence cut off at the end of `text` by a precision, so it does not print as U+FFFD.
std::string_view TrimCutSequence(std::string_view text) {
  size_t continuation = 0;
  while (continuation < text.size() && continuation < 3 &&
         (static_cast<unsigned char>(text[text.size() - 1 - continuation]) & 0xC0) == 0x80) {
    ++continuation;
  }
  if (continuation == text.size()) return text;
  const auto lead = static_cast<unsigned char>(text[text.size() - 1 - continuation]);
  const size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return expected > continuation + 1 ? text.substr(0, text.size() - 1 - continuation) : text;
}

void AppendText(std::u16string& out, const Directive& d, const TextArg& text) {
  if (const auto* wide = std::get_if<std::u16string_view>(&text)) {
    AppendPadded(out, d, {}, *wide, d.zero);
    return;
  }
  std::string_view narrow = std::get<std::string_view>(text);
  if (d.precision >= 0 && narrow.size() == static_cast<size_t>(d.precision)) narrow = TrimCutSequence(narrow);
  AppendPadded(out, d, {}, platform::Utf8ToUtf16(narrow), d.zero);
}

void AppendCharacter(std::u16string& out, const Directive& d, uint64_t raw) {
  if (d.text == TextWidth::kWide) {
    const char16_t c = static_cast<char16_t>(raw);
    AppendPadded(out, d, {}, std::u16string_view(&c, 1), d.zero);
  } else {
    const char c = static_cast<char>(raw);
    AppendPadded(out, d, {}, platform::Utf8ToUtf16(std::string_view(&c, 1)), d.zero);
  }
}

// Fetches the arguments of one valid directive from `source` and appends its output. Returns false,
// having appended nothing, when the source cannot supply an argument.
template <class Source>
bool AppendConversion(std::u16string& out, Directive d, Source& source) {
  if (d.type == u'%') {
    out.push_back(u'%');
    return true;
  }
  if (d.width_from_arg) {
    const std::optional<int64_t> width = source.Star();
    if (!width) return false;
    SetWidthFromArg(d, *width);
  }
  if (d.precision_from_arg) {
    const std::optional<int64_t> precision = source.Star();
    if (!precision) return false;
    SetPrecisionFromArg(d, *precision);
  }
  switch (d.type) {
    case u's':
    case u'S': {
      const size_t limit = d.precision >= 0 ? static_cast<size_t>(d.precision) : kNoLimit;
      const std::optional<TextArg> text = source.Text(d.text, limit);
      if (!text) return false;
      AppendText(out, d, *text);
      return true;
    }
    case u'c':
    case u'C': {
      const std::optional<uint64_t> value = source.Integer(d.text == TextWidth::kWide ? 16 : 8, false);
      if (!value) return false;
      AppendCharacter(out, d, *value);
      return true;
    }
    case u'p': {
      const std::optional<uint64_t> bits = source.Pointer();
      if (!bits) return false;
      AppendPointer(out, d, *bits);
      return true;
    }
    default: {
      const std::optional<uint64_t> value = source.Integer(d.bits, d.type == u'd' || d.type == u'i');
      if (!value) return false;
      AppendInteger(out, d, *value);
      return true;
    }
  }
}

// The one formatting core. A source supplies Star(), Integer(bits, is_signed), Pointer(),
// Text(width, limit) (each an optional: empty when it cannot), and Mark()/Restore() to undo the
// arguments taken by a conversion that could not complete.
template <class Source>
std::u16string FormatWith(std::u16string_view format, Source& source) {
  std::u16string out;
  out.reserve(format.size() + 16);
  size_t i = 0;
  while (i < format.size()) {
    const size_t percent = format.find(u'%', i);
    out.append(format.substr(i, percent == std::u16string_view::npos ? percent : percent - i));
    if (percent == std::u16string_view::npos) break;
    const Directive d = ParseDirective(format, percent);
    const auto mark = source.Mark();
    if (!d.valid || !AppendConversion(out, d, source)) {
      source.Restore(mark);
      out.append(format.substr(percent, d.end - percent));
    }
    i = d.end;
  }
  return out;
}

template <class Char>
std::basic_string_view<Char> BoundedView(const Char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != Char{}) ++length;
  return {text, length};
}

// Arguments of a trusted format, read with the types its conversions name.
class VaListSource {
 public:
  explicit VaListSource(va_list args) { va_copy(args_, args); }
  VaListSource(const VaListSource&) = delete;
  VaListSource& operator=(const VaListSource&) = delete;
  ~VaListSource() { va_end(args_); }

  std::optional<int64_t> Star() { return va_arg(args_, int); }

  std::optional<uint64_t> Integer(unsigned bits, bool is_signed) {
    if (bits == 64) return static_cast<uint64_t>(va_arg(args_, unsigned long long));
    // Narrower arguments arrive promoted to int.
    return is_signed ? static_cast<uint64_t>(static_cast<int64_t>(va_arg(args_, int))) : va_arg(args_, unsigned);
  }

  std::optional<uint64_t> Pointer() { return std::bit_cast<uintptr_t>(va_arg(args_, const void*)); }

  std::optional<TextArg> Text(TextWidth width, size_t limit) {
    if (width == TextWidth::kWide) {
      const auto* text = va_arg(args_, const char16_t*);
      return TextArg(text != nullptr ? BoundedView(text, limit) : std::u16string_view(u"(null)").substr(0, limit));
    }
    const auto* text = va_arg(args_, const char*);
    return TextArg(text != nullptr ? BoundedView(text, limit) : std::string_view("(null)").substr(0, limit));
  }

  // Every conversion of a trusted format completes, so there is nothing to undo.
  int Mark() const { return 0; }
  void Restore(int /*mark*/) {}

 private:
  va_list args_;
};

// Typed arguments of an untrusted format: an argument of the wrong kind, or none, fails the conversion.
class ArgSpanSource {
 public:
  explicit ArgSpanSource(std::span<const FormatArg> args) : args_(args) {}

  std::optional<int64_t> Star() {
    const FormatArg::Value* value = Peek();
    if (value == nullptr) return std::nullopt;
    if (const auto* s = std::get_if<int64_t>(value)) return Take(*s);
    // Clamped here already: an unsigned width past the signed range must not turn negative.
    if (const auto* u = std::get_if<uint64_t>(value)) {
      return Take(static_cast<int64_t>(std::min<uint64_t>(*u, kMaxFieldWidth)));
    }
    return std::nullopt;
  }

  std::optional<uint64_t> Integer(unsigned /*bits*/, bool /*is_signed*/) {
    const FormatArg::Value* value = Peek();
    if (value == nullptr) return std::nullopt;
    if (const auto* s = std::get_if<int64_t>(value)) return Take(static_cast<uint64_t>(*s));
    if (const auto* u = std::get_if<uint64_t>(value)) return Take(*u);
    return std::nullopt;
  }

  std::optional<uint64_t> Pointer() {
    const FormatArg::Value* value = Peek();
    if (value == nullptr) return std::nullopt;
    if (const auto* p = std::get_if<const void*>(value)) return Take(std::bit_cast<uintptr_t>(*p));
    return Integer(kPointerBits, false);
  }

  std::optional<TextArg> Text(TextWidth /*width*/, size_t limit) {
    const FormatArg::Value* value = Peek();
    if (value == nullptr) return std::nullopt;
    if (const auto* wide = std::get_if<std::u16string_view>(value)) return Take(TextArg(wide->substr(0, limit)));
    if (const auto* narrow = std::get_if<std::string_view>(value)) return Take(TextArg(narrow->substr(0, limit)));
    return std::nullopt;
  }

  size_t Mark() const { return next_; }
  void Restore(size_t mark) { next_ = mark; }

 private:
  const FormatArg::Value* Peek() const { return next_ < args_.size() ? &args_[next_].value() : nullptr; }

  template <class T>
  std::optional<T> Take(T value) {
    ++next_;
    return value;
  }

  std::span<const FormatArg> args_;
  size_t next_ = 0;
};

}  // namespace

std::u16string FormatWideV(const char16_t* format, va_list args) {
  if (format == nullptr) return {};
  VaListSource source(args);
  return FormatWith(std::u16string_view(format), source);
}

std::u16string FormatWide(std::u16string_view format, std::span<const FormatArg> args) {
  ArgSpanSource source(args);
  return FormatWith(format, source);
}

}  // namespace common
