#pragma once
// The library's documents as a small tree of elements, built by one of two parsers behind the same
// function: pugixml where the system has it, XmlLite on Windows (whose cross build has no pugixml).
// Both give the same tree for the same file, so that the exported surface behaves the same.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "components/xml_document.h"

namespace pemberly {

class Element final : public IXmlElement {
 public:
  explicit Element(std::u16string name) : name_(std::move(name)) {}

  const char16_t* Name() const override { return name_.c_str(); }
  const IXmlElement* NextChild(const char16_t* name, const IXmlElement* after) const override;
  const char16_t* Attribute(const char16_t* name) const override;

  // A later attribute of the same name is ignored, as a well-formed document has none.
  void AddAttribute(std::u16string name, std::u16string value);
  Element& AddChild(std::u16string name);

 private:
  std::u16string name_;
  std::vector<std::pair<std::u16string, std::u16string>> attributes_;
  std::vector<std::unique_ptr<Element>> children_;
};

// Parses a whole document read from a file (any encoding its declaration or byte-order mark gives).
// 0 with the root element in `*root`; 13 when it is not well-formed, has no root element, or nests
// elements deeper than kMaxXmlDepth; 14 when memory runs out.
uint32_t ParseDocument(std::span<const uint8_t> bytes, std::unique_ptr<Element>* root);

}  // namespace pemberly
