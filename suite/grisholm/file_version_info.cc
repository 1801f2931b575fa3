/*
 * Answers one file's description from the version document. Create first drops any earlier
 * description, then takes the one that ReadVersionRecord finds. GetFileDescription points into
 * that string until the next Create or Release.
 */
#include "file_version_info.h"

#include "host/errors.h"
#include "version_records.h"

namespace grisholm {

uint32_t CFileVersionInfo::Create(const char16_t* path) {
  description_.reset();
  if (path == nullptr) return winerr::kInvalidParameter;
  VersionLookup lookup = ReadVersionRecord(path);
  description_ = std::move(lookup.description);
  return lookup.result;
}

const char16_t* CFileVersionInfo::GetFileDescription() const { return description_ ? description_->c_str() : nullptr; }

void CFileVersionInfo::Release() { delete this; }

}  // namespace grisholm
