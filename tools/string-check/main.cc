// brenwick-string-check: fails (exit 1, one line per problem on standard error) when a string the
// product loads is missing from a language table in the folder, or a translation does not keep the
// English text's placeholders. Run by the build on resources/strings.
//
//   brenwick-string-check --strings FOLDER [--ids 155,156,...]   (default: the product's own strings)

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>

#include "hub/notifier_list.h"
#include "string_check.h"

int main(int argc, char** argv) {
  CLI::App app("Checks the product's string tables against the strings it loads");
  std::filesystem::path folder;
  std::vector<uint32_t> ids;
  app.add_option("--strings", folder, "Folder of the language tables (<language>.json, en-us.json the source)")
      ->required();
  app.add_option("--ids", ids, "String ids to check instead of the product's own")->delimiter(',');
  CLI11_PARSE(app, argc, argv);
  if (ids.empty()) ids = hub::ProductStringIds();

  string_check::Table english;
  std::vector<string_check::Language> translations;
  std::string error;
  if (!string_check::ReadTable(folder / "en-us.json", english, error)) {
    std::fprintf(stderr, "brenwick-string-check: %s\n", error.c_str());
    return 1;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json" || entry.path().stem() == "en-us") continue;
    string_check::Language language{entry.path().stem().string(), {}};
    if (!string_check::ReadTable(entry.path(), language.strings, error)) {
      std::fprintf(stderr, "brenwick-string-check: %s\n", error.c_str());
      return 1;
    }
    translations.push_back(std::move(language));
  }
  const std::vector<std::string> problems = string_check::Check(english, translations, ids);
  for (const std::string& problem : problems) std::fprintf(stderr, "brenwick-string-check: %s\n", problem.c_str());
  return problems.empty() ? 0 : 1;
}
