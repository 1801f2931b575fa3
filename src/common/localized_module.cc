#include "common/localized_module.h"

#include <algorithm>

#include "common/logging.h"
#include "common/module_directory.h"
#include "common/product_info_binding.h"
#include "common/registry_read.h"
#include "platform/debug_output.h"
#include "platform/library.h"
#include "platform/module.h"
#include "host/errors.h"
#include "platform/registry.h"

namespace common {
namespace {

namespace reg = platform::registry;

constexpr std::u16string_view kSetIdKey = u".DEFAULT\\Software\\SetID";
constexpr std::u16string_view kDefaultLanguage = u"en-us";
// A copy of the module in this sub-folder looks for its modules in the same sub-folder of the product.
constexpr std::u16string_view kAntispamFolder = u"antispam32";

// The SetID key as the platform lets us read it: the default view first, then the 64-bit one.
reg::View SetIdView() {
  return reg::OpenKey(reg::Hive::kUsers, kSetIdKey) == 0 ? reg::View::kDefault : reg::View::k64Bit;
}

// Letters, digits and hyphens, as language tags are written ("en-us", "zh-Hant-TW").
bool IsLanguageTag(std::u16string_view text) {
  constexpr size_t kMaxTagLength = 35;
  if (text.empty() || text.size() > kMaxTagLength) return false;
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
  });
}

std::u16string Lower(std::u16string text) {
  for (auto& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

std::u16string WithSeparator(std::u16string folder) {
  if (!folder.empty() && folder.back() != platform::kPathSeparator) folder.push_back(platform::kPathSeparator);
  return folder;
}

std::u16string BaseName(const char16_t* module_name) {
  std::u16string name;
  if (module_name != nullptr) {
    name = module_name;
  } else {
    uint32_t error = 0;
    name = platform::ThisModulePath(&error);
    name.erase(0, name.rfind(platform::kPathSeparator) + 1);  // npos + 1 == 0 keeps a bare name
    name = platform::LibraryStem(name);  // a versioned file name ("brenwick.so.0.1.0") too
  }
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  return name;
}

// The module's path below `folder` (which ends with a separator).
std::u16string ModulePath(const std::u16string& folder, const std::u16string& base, bool language_file) {
  const char16_t sep = platform::kPathSeparator;
  if (language_file) return folder + u"lang" + sep + UserInterfaceLanguage() + sep + base + u".txtui";
  return folder + u"ui" + sep + (IsRightToLeft() ? u"rtl" : u"ltr") + sep + base + u".ui";
}

// The module at `path`; one that is there but cannot be read is logged and treated as missing.
platform::ResourceModule Load(const std::u16string& path, uint32_t flags) {
  uint32_t error = 0;
  platform::ResourceModule module = platform::ResourceModule::Load(path, flags, &error);
  if (error != winerr::kSuccess && error != winerr::kFileNotFound && error != winerr::kPathNotFound) {
    logging::Printf(logging::kLevelWarning, u"LoadLocalizedModule", u"Cannot read %s, err: %u", path.c_str(), error);
  }
  return module;
}

}  // namespace

std::u16string UserInterfaceLanguage() {
  std::error_code error;
  std::u16string language = RegistryReadString(reg::Hive::kUsers, kSetIdKey, u"wslibsite_lang", error, SetIdView());
  if (error || language.empty()) return std::u16string(kDefaultLanguage);
  // The language names a folder: anything but a language tag could lead the path anywhere.
  if (!IsLanguageTag(language)) {
    logging::LogError(u"UserInterfaceLanguage", u"The user interface language is not a language tag; using en-us");
    return std::u16string(kDefaultLanguage);
  }
  return language;
}

bool IsRightToLeft() {
  std::error_code error;
  return RegistryReadDword(reg::Hive::kUsers, kSetIdKey, u"rtl", error, SetIdView()) == 1 && !error;
}

platform::ResourceModule LoadLocalizedModule(const char16_t* module_name, bool language_file, uint32_t flags) {
  const std::u16string base = BaseName(module_name);
  const std::u16string module_folder = GetModuleDirectory();
  if (auto module = Load(ModulePath(module_folder, base, language_file), flags)) return module;

  std::u16string product_folder = ReadProductText(kTextProductFolder, kSectionDesktop);
  if (product_folder.empty()) return {};
  product_folder = WithSeparator(std::move(product_folder));
  const std::u16string antispam = std::u16string(kAntispamFolder) + platform::kPathSeparator;
  const std::u16string lower_folder = Lower(module_folder);
  if (lower_folder.size() >= antispam.size() && lower_folder.ends_with(antispam)) product_folder += antispam;

  const std::u16string path = ModulePath(product_folder, base, language_file);
  auto module = Load(path, flags);
  if (module) platform::DebugOutput(path);
  return module;
}

platform::ResourceModule LoadCommonCssModule() {
  if (auto module = LoadLocalizedModule(u"ambrel.dll", false, 0)) return module;
  if (auto module = Load(GetModuleDirectory() + u"ambrel.dll", 0)) return module;
  return LoadLocalizedModule(nullptr, false, kLoadAsResources);
}

}  // namespace common
