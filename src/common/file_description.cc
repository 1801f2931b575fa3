/*
 * Reads a file's description through a version-info object made by the utilities library's
 * factory. The library is loaded for the call and freed afterwards.
 */
#include "common/file_description.h"

#include <memory>

#include "common/module_directory.h"
#include "components/file_version_info.h"
#include "host/errors.h"
#include "platform/library.h"

namespace common {
namespace {

// Hands the object back through its own Release instead of deleting it.
struct ReleaseInfo {
  void operator()(grisholm::IFileVersionInfo* info) const { info->Release(); }
};

}  // namespace

std::u16string FileDescription(const std::u16string& library_folder, const std::u16string& path) {
  const platform::Library library = platform::Library::Load(library_folder + kUtilitiesLibrary);
  if (!library) return {};
  const auto create = library.Function<grisholm::CreateFileVersionInfoFn>(grisholm::kCreateFileVersionInfoSymbol);
  if (create == nullptr) return {};
  // Released before the library is freed (declared after it).
  const std::unique_ptr<grisholm::IFileVersionInfo, ReleaseInfo> info(create());
  // A failed Create on the file yields an empty result.
  if (info == nullptr || info->Create(path.c_str()) != winerr::kSuccess) return {};
  const char16_t* description = info->GetFileDescription();
  // A null description becomes an empty string.
  return description != nullptr ? std::u16string(description) : std::u16string();
}

std::u16string FileDescription(const std::u16string& path) { return FileDescription(GetModuleDirectory(), path); }

}  // namespace common
