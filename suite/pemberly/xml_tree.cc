/*
 * Looks up children and attributes by linear search in the order they were added. A missing
 * attribute answers an empty string rather than null.
 */
#include "xml_tree.h"

#include <algorithm>

namespace pemberly {

const IXmlElement* Element::NextChild(const char16_t* name, const IXmlElement* after) const {
  auto from = children_.begin();
  if (after != nullptr) {
    from = std::find_if(children_.begin(), children_.end(), [after](const auto& child) { return child.get() == after; });
    // An `after` that is not a child ends the walk with null instead of starting over from the
    // first child.
    if (from == children_.end()) return nullptr;  // not a child of this element
    ++from;
  }
  // A null name matches any child. NextChild(u"a", nullptr) gives the first child named a, and
  // passing that child back as `after` gives the next.
  const auto found = std::find_if(from, children_.end(), [name](const auto& child) {
    return name == nullptr || child->name_ == name;
  });
  return found != children_.end() ? found->get() : nullptr;
}

const char16_t* Element::Attribute(const char16_t* name) const {
  if (name == nullptr) return u"";
  for (const auto& [key, value] : attributes_) {
    if (key == name) return value.c_str();
  }
  return u"";
}

void Element::AddAttribute(std::u16string name, std::u16string value) {
  for (const auto& attribute : attributes_) {
    if (attribute.first == name) return;
  }
  attributes_.emplace_back(std::move(name), std::move(value));
}

Element& Element::AddChild(std::u16string name) {
  children_.push_back(std::make_unique<Element>(std::move(name)));
  return *children_.back();
}

}  // namespace pemberly
