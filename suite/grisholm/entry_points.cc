// The library's exported C function: a new CFileVersionInfo.

#include <new>
#include <type_traits>

#include "file_version_info.h"
#include "platform/export.h"

BRENWICK_EXPORT_C grisholm::IFileVersionInfo* GrisholmCreateFileVersionInfo() {
  return new (std::nothrow) grisholm::CFileVersionInfo();
}

// The signature the product calls through.
static_assert(std::is_same_v<decltype(&GrisholmCreateFileVersionInfo), grisholm::CreateFileVersionInfoFn>);
