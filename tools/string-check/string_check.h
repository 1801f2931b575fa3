#pragma once
// The translation check: every string the product loads exists in every language table, and each
// translation keeps the English text's placeholders in number and kind: "{0}" and other brace tokens
// ("{app_name}"), printf conversions ("%s", "%d", "%I64u", ...; "%%" is a plain percent sign, and a
// conversion has no blank flag, so "100% sure" holds none) and product placeholders ("<#ProductName>").

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace string_check {

// A language table: id -> UTF-8 text.
using Table = std::map<uint32_t, std::string>;

struct Language {
  std::string name;  // "ja-jp"
  Table strings;
};

// The placeholders of `text`, each with how often it occurs.
std::map<std::string, int> Placeholders(std::string_view text);

// One readable line per problem: a string missing from a table (English included), or a translation
// whose placeholders differ from the English text's. Empty when all is well.
std::vector<std::string> Check(const Table& english, const std::vector<Language>& translations,
                               const std::vector<uint32_t>& ids);

// Reads a table ("{"155": "Threat blocked", ...}"); false with `error` set when it cannot.
bool ReadTable(const std::filesystem::path& path, Table& table, std::string& error);

}  // namespace string_check
