/*
 * Loads the XML helper library, has it create a document and load the file, and answers an empty
 * XmlFile at the first failure.
 */
#include "common/xml_file.h"

#include "host/errors.h"

namespace common {

XmlFile XmlFile::Load(const std::u16string& library_folder, const std::u16string& path) {
  XmlFile file;
  file.library_ = platform::Library::Load(library_folder + kXmlLibrary);
  if (!file.library_) return {};
  const auto create = file.library_.Function<pemberly::CreateXmlDocumentFn>(pemberly::kCreateXmlDocumentSymbol);
  if (create == nullptr) return {};
  file.document_.reset(create());
  // The null check comes first, so Load is never called on a missing document.
  if (file.document_ == nullptr || file.document_->Load(path.c_str()) != winerr::kSuccess) return {};
  return file;
}

}  // namespace common
