#pragma once
// One XML file read through the suite's XML helper library ("pemberly.dll", components/xml_document.h),
// which is loaded for as long as the file is held. Move only; any thread, one at a time.

#include <memory>
#include <string>

#include "components/xml_document.h"
#include "platform/library.h"

namespace common {

class XmlFile {
 public:
  XmlFile() = default;
  XmlFile(XmlFile&&) noexcept = default;
  // Not assignable: a plain member-wise move would free the old library before its document.
  XmlFile& operator=(XmlFile&&) = delete;

  // Loads the library from `library_folder` (with its trailing separator) and the document at
  // `path`; empty when either fails (a missing library or function, a file that does not load).
  static XmlFile Load(const std::u16string& library_folder, const std::u16string& path);

  explicit operator bool() const { return document_ != nullptr && document_->Root() != nullptr; }
  // The root element; only when the file loaded.
  const pemberly::IXmlElement* root() const { return document_->Root(); }

 private:
  struct Release {
    void operator()(pemberly::IXmlDocument* document) const { document->Release(); }
  };
  // The document goes before the library that made it (declared after it).
  platform::Library library_;
  std::unique_ptr<pemberly::IXmlDocument, Release> document_;
};

}  // namespace common
