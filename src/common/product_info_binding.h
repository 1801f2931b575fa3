#pragma once
// A direct binding to the product-information component in its own library, for code that runs
// outside the host's component manager (the localisation of dialogs, the fallback folder of the
// string modules, product texts of some notifiers).

#include <cstdint>
#include <string>

#include "common/exported_plugin.h"
#include "host/product_info.h"

namespace common {

// Text sections and ids of product information used by this module.
inline constexpr const char16_t* kSectionBase = u"BASE";
inline constexpr const char16_t* kSectionDesktop = u"Desktop";
inline constexpr uint32_t kTextProductName = 2;         // BASE
inline constexpr uint32_t kTextProductIdentifier = 44;  // Desktop, such as "com.quenvale.desktop"
inline constexpr uint32_t kTextProductFolder = 400;     // Desktop
inline constexpr uint32_t kTextAgentFolder = 422;       // Desktop

class ProductInfoBinding {
 public:
  ProductInfoBinding() = default;
  ProductInfoBinding(const ProductInfoBinding&) = delete;
  ProductInfoBinding& operator=(const ProductInfoBinding&) = delete;
  ~ProductInfoBinding() { Unbind(); }

  // Loads "tiberon.dll" from `folder` (with its trailing separator; by default this module's folder)
  // and starts its "productinfo" object. 0 on success; 632 when the object has no
  // product-information interface; otherwise the failing step's code. Every failure leaves nothing
  // bound.
  uint32_t Bind();
  uint32_t Bind(const std::u16string& folder);
  void Unbind();
  // Lets go of the library without calling the object (exported_plugin_releaser::abandon).
  void Abandon();
  bool bound() const { return info_ != nullptr; }

  // Text `id` of `section`; empty when unbound or unknown.
  std::u16string Text(uint32_t id, const char16_t* section) const;

 private:
  qv::framework::exported_plugin_releaser plugin_;
  IProductInfoUI* info_ = nullptr;
};

// Text `id` of `section` read through a one-off binding (of the library in `folder`, by default
// this module's); empty when it cannot be bound.
std::u16string ReadProductText(uint32_t id, const char16_t* section);
std::u16string ReadProductText(uint32_t id, const char16_t* section, const std::u16string& folder);

}  // namespace common
