/*
 * Checks translations against English: Placeholders scans a text left to right, counting printf
 * conversions, brace tokens and "<#...>" product placeholders into a map, and Check compares each
 * translation's map with the English one for every requested id. Mismatches are rendered as count
 * lists, and tables come from JSON objects of decimal ids to texts. Maps compare and print in key
 * order, so a report does not depend on where placeholders stand in a text.
 */
#include "string_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace string_check {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// At `text[at]` == '%': the conversion's kind ("%s", "%I64u", "%ls"), or empty when it is none; `end`
// is where scanning goes on.
std::string Conversion(std::string_view text, size_t at, size_t& end) {
  // Flags, then a width that is "*" or digits, then an optional precision of the same shape; none
  // of these become part of the returned kind.
  size_t i = at + 1;
  while (i < text.size() && std::string_view("-+#0").find(text[i]) != std::string_view::npos) ++i;
  if (i < text.size() && text[i] == '*') {
    ++i;
  } else {
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && text[i] == '*') {
      ++i;
    } else {
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
  }
  // Only the length modifier and the conversion letter form the kind, so "%-10.3s" yields "%s".
  const size_t length_start = i;
  // Longer modifiers are tried first so "I64" wins over "I" and "hh" over "h"; at most one is
  // taken.
  for (std::string_view length : {"I64", "I32", "hh", "ll", "h", "l", "L", "w", "z", "j", "t", "I"}) {
    if (text.substr(i, length.size()) == length) {
      i += length.size();
      break;
    }
  }
  end = i + 1;
  // With no conversion letter, or the text used up, end goes back to just past the "%", so what
  // follows is scanned as plain text; "50 % off" yields nothing.
  if (i >= text.size() || std::string_view("diouxXeEfgGaAcCsSpn").find(text[i]) == std::string_view::npos) {
    end = at + 1;
    return {};
  }
  return "%" + std::string(text.substr(length_start, i + 1 - length_start));
}

// Renders counts in key order, such as 1 "%s", 2 "{0}", or "none" for an empty map.
std::string Describe(const std::map<std::string, int>& placeholders) {
  if (placeholders.empty()) return "none";
  std::string text;
  for (const auto& [placeholder, count] : placeholders) {
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " \"" + placeholder + "\"";
  }
  return text;
}

}  // namespace

std::map<std::string, int> Placeholders(std::string_view text) {
  std::map<std::string, int> found;
  // Each branch moves end past what it consumed; the default of one character lets an unmatched
  // "%", "{" or "<#" pass as plain text and the characters after it still be scanned.
  for (size_t i = 0; i < text.size();) {
    size_t end = i + 1;
    if (text[i] == '%') {
      // "%%" is consumed whole so its second "%" cannot start a conversion; "100%%s" yields
      // nothing.
      if (i + 1 < text.size() && text[i + 1] == '%') {
        end = i + 2;
      } else if (std::string kind = Conversion(text, i, end); !kind.empty()) {
        ++found[kind];
      }
    } else if (text[i] == '{') {
      // Only the first "}" after the brace closes it, so "{a{b}" is not a token, though "{b}"
      // inside it is found on a later step.
      const size_t close = text.find('}', i + 1);
      const std::string_view name = close == std::string_view::npos ? "" : text.substr(i + 1, close - i - 1);
      const bool token = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
      });
      if (token) {
        ++found[std::string(text.substr(i, close + 1 - i))];
        end = close + 1;
      }
    } else if (text.substr(i, 2) == "<#") {
      const size_t close = text.find('>', i + 2);
      if (close != std::string_view::npos) {
        ++found[std::string(text.substr(i, close + 1 - i))];
        end = close + 1;
      }
    }
    i = end;
  }
  return found;
}

std::vector<std::string> Check(const Table& english, const std::vector<Language>& translations,
                               const std::vector<uint32_t>& ids) {
  std::vector<std::string> problems;
  // An id English lacks gives one en-us line and no translation lines; otherwise each language
  // gets at most one line per id.
  for (uint32_t id : ids) {
    const auto source = english.find(id);
    if (source == english.end()) {
      problems.push_back("en-us: string " + std::to_string(id) + " is missing");
      continue;
    }
    const std::map<std::string, int> expected = Placeholders(source->second);
    for (const Language& language : translations) {
      const auto translated = language.strings.find(id);
      if (translated == language.strings.end()) {
        problems.push_back(language.name + ": string " + std::to_string(id) + " is missing");
        continue;
      }
      const std::map<std::string, int> found = Placeholders(translated->second);
      // Maps compare keys and counts, so reordered placeholders pass but "{0}" turned into "{1}"
      // fails.
      if (found != expected) {
        problems.push_back(language.name + ": string " + std::to_string(id) + " has " + Describe(found) +
                           " where the English text has " + Describe(expected));
      }
    }
  }
  return problems;
}

bool ReadTable(const std::filesystem::path& path, Table& table, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = path.string() + ": cannot be read";
    return false;
  }
  // Parsing without exceptions turns malformed JSON into a discarded value, which is not an object
  // and so is rejected below.
  const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
  if (!document.is_object()) {
    error = path.string() + ": not a JSON object of id -> text";
    return false;
  }
  for (const auto& [key, value] : document.items()) {
    size_t used = 0;
    unsigned long id = 0;
    try {
      // stoul may stop before the end of the key, so used must reach it ("12x" fails); a throw
      // sets used to 0 to fail the same check.
      id = std::stoul(key, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // unsigned long may be wider than 32 bits, hence the range check before narrowing.
    if (used != key.size() || id > std::numeric_limits<uint32_t>::max() || !value.is_string()) {
      error = path.string() + ": \"" + key + "\" is not a string id with a text";
      return false;
    }
    // The table is not cleared first, and a failure on a later key leaves the entries already
    // added in place.
    table[static_cast<uint32_t>(id)] = value.get<std::string>();
  }
  return true;
}

}  // namespace string_check
