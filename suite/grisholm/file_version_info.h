#pragma once
// The library's CFileVersionInfo: the version information of one file, as version_records.h knows it.

#include <optional>
#include <string>

#include "components/file_version_info.h"

namespace grisholm {

class CFileVersionInfo final : public IFileVersionInfo {
 public:
  uint32_t Create(const char16_t* path) override;
  const char16_t* GetFileDescription() const override;
  void Release() override;

 private:
  ~CFileVersionInfo() = default;
  std::optional<std::u16string> description_;
};

}  // namespace grisholm
