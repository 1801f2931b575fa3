#pragma once
// The library's CXmlDocument: one file read whole (within the size limit) and parsed into a tree.

#include <memory>

#include "xml_tree.h"

namespace pemberly {

class CXmlDocument final : public IXmlDocument {
 public:
  uint32_t Load(const char16_t* path) override;
  const IXmlElement* Root() const override { return root_.get(); }
  void Release() override;

 private:
  ~CXmlDocument() = default;
  std::unique_ptr<Element> root_;
};

}  // namespace pemberly
