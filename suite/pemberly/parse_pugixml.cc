// The tree from pugixml: it parses without recursion and expands only the predefined and character
// entities; a document type declaration is refused, as XmlLite refuses it, and the copy into the
// tree stops at the depth limit.

#include <new>
#include <pugixml.hpp>

#include "platform/text.h"
#include "xml_tree.h"

namespace pemberly {
namespace {

bool Copy(const pugi::xml_node& from, Element& to, size_t depth) {
  if (depth > kMaxXmlDepth) return false;
  for (const pugi::xml_attribute& attribute : from.attributes()) {
    to.AddAttribute(platform::Utf8ToUtf16(attribute.name()), platform::Utf8ToUtf16(attribute.value()));
  }
  for (const pugi::xml_node& child : from.children()) {
    if (child.type() != pugi::node_element) continue;
    if (!Copy(child, to.AddChild(platform::Utf8ToUtf16(child.name())), depth + 1)) return false;
  }
  return true;
}

}  // namespace

uint32_t ParseDocument(std::span<const uint8_t> bytes, std::unique_ptr<Element>* root) {
  try {
    pugi::xml_document document;
    // Every element must be closed and nothing may follow the root, as XML requires.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    if (!parsed) return parsed.status == pugi::status_out_of_memory ? 14 : 13;
    // pugixml takes several top-level elements; XML has one root.
    size_t roots = 0;
    for (const pugi::xml_node& node : document.children()) {
      if (node.type() == pugi::node_doctype) return 13;
      if (node.type() == pugi::node_element) ++roots;
    }
    if (roots != 1) return 13;
    const pugi::xml_node top = document.document_element();
    if (!top) return 13;
    auto tree = std::make_unique<Element>(platform::Utf8ToUtf16(top.name()));
    if (!Copy(top, *tree, 1)) return 13;
    *root = std::move(tree);
    return 0;
  } catch (const std::bad_alloc&) {
    return 14;
  }
}

}  // namespace pemberly
