/*
 * Loads one file into a tree. Clearing the root first leaves Root null whenever a load fails.
 */
#include "document.h"

#include <vector>

#include "platform/file.h"

namespace pemberly {

uint32_t CXmlDocument::Load(const char16_t* path) {
  root_.reset();
  if (path == nullptr) return 87;
  std::vector<uint8_t> bytes;
  if (const uint32_t error = platform::ReadRegularFile(path, kMaxXmlFileBytes, &bytes)) return error;
  return ParseDocument(bytes, &root_);
}

// The destructor is private, so Release is the only way to free a document.
void CXmlDocument::Release() { delete this; }

}  // namespace pemberly
