#pragma once
// The XML helper of the suite ("pemberly.dll"), which the product loads by file name from its own
// folder to read small settings documents. The library exports one C function that makes an empty
// document; a document loads one file and is walked through the element table below, then destroyed
// by Release. Documents share nothing: each may be made and used on any thread, by one thread at a
// time.
//
// A file is untrusted: one that is not well-formed, larger than kMaxXmlFileBytes, or nested deeper
// than kMaxXmlDepth elements does not load. No document type definitions are read and no external
// entity is fetched.

#include <cstddef>
#include <cstdint>

inline constexpr const char16_t* kXmlLibrary = u"pemberly.dll";

namespace pemberly {

inline constexpr size_t kMaxXmlFileBytes = 1024 * 1024;
inline constexpr size_t kMaxXmlDepth = 64;

// An element of a loaded document; it belongs to the document and lives until its next Load or its
// Release.
class IXmlElement {
 public:
  // Slot 1: the element's name (with its prefix, as written); never null.
  virtual const char16_t* Name() const = 0;
  // Slot 2: the first child element named `name` that comes after the child `after` (null: the first
  // such child); null when there is none. Names match exactly; a null `name` matches every element.
  virtual const IXmlElement* NextChild(const char16_t* name, const IXmlElement* after) const = 0;
  // Slot 3: the value of the attribute `name`, entities resolved; "" when the element has none (never
  // null).
  virtual const char16_t* Attribute(const char16_t* name) const = 0;

 protected:
  ~IXmlElement() = default;
};

class IXmlDocument {
 public:
  // Slot 1: reads the file at `path`, replacing what was read before. 0; 87 for a null path; the
  // system's number when the file cannot be read (2 not found); 223 when it is too large; 13 when it
  // is not a well-formed document within the limits.
  virtual uint32_t Load(const char16_t* path) = 0;
  // Slot 2: the document's root element; null before a Load succeeded.
  virtual const IXmlElement* Root() const = 0;
  // Slot 3: destroys the document and its elements.
  virtual void Release() = 0;

 protected:
  ~IXmlDocument() = default;
};

extern "C" {
// Answers a new, empty document, or null when none can be made.
using CreateXmlDocumentFn = IXmlDocument* (*)();
}
inline constexpr const char* kCreateXmlDocumentSymbol = "PemberlyCreateXmlDocument";

}  // namespace pemberly
