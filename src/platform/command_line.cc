// The Windows C runtime's command-line rules, shared by every platform: a command line built here means
// the same wherever it is split.

#include "platform/process.h"

namespace platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  // Windows ends a command line at its first null character; an argument cannot carry one here either.
  line = line.substr(0, line.find(u'\0'));
  std::vector<std::u16string> arguments;
  size_t i = 0;

  std::u16string program;
  bool in_quotes = false;
  for (; i < line.size() && (in_quotes || !IsBlank(line[i])); ++i) {
    if (line[i] == u'"') {
      in_quotes = !in_quotes;
    } else {
      program.push_back(line[i]);
    }
  }
  arguments.push_back(std::move(program));

  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::u16string argument;
    in_quotes = false;
    while (true) {
      size_t backslashes = 0;
      for (; i < line.size() && line[i] == u'\\'; ++i) ++backslashes;
      bool literal = true;
      if (i < line.size() && line[i] == u'"') {
        if (backslashes % 2 == 0) {
          if (in_quotes && i + 1 < line.size() && line[i + 1] == u'"') {
            ++i;  // "" inside quotes: one literal quote, still quoted
          } else {
            literal = false;
            in_quotes = !in_quotes;
          }
        }
        backslashes /= 2;
      }
      argument.append(backslashes, u'\\');
      if (i == line.size() || (!in_quotes && IsBlank(line[i]))) break;
      if (literal) argument.push_back(line[i]);
      ++i;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::u16string QuoteCommandLineArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos) return std::u16string(argument);
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there they are doubled, and the quote escaped.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    quoted.push_back(c);
    backslashes = 0;
  }
  quoted.append(backslashes * 2, u'\\');  // before the closing quote
  return quoted + u'"';
}

}  // namespace platform
