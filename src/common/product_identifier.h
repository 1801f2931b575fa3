#pragma once
// The product's identifier (product-information text 44 of section "Desktop", such as
// "com.quenvale.desktop"), read through a product-information object made once and kept: the
// VPN application helper reads it on every open, and binding the library each time would load and
// start it each time.

#include <string>

#include "common/mutex.h"
#include "common/product_info_binding.h"

namespace common {

// Stands for the identifier while the product-information object is missing.
inline constexpr const char16_t* kProductIdentifierMissing = u"<error-interface-not-inited>";

class ProductIdentifierSource {
 public:
  // Binds the product-information library in `folder` (with its trailing separator) when first asked.
  explicit ProductIdentifierSource(std::u16string folder) : folder_(std::move(folder)) {}
  ProductIdentifierSource(const ProductIdentifierSource&) = delete;
  ProductIdentifierSource& operator=(const ProductIdentifierSource&) = delete;

  // The identifier; kProductIdentifierMissing while the object cannot be made (it is tried again on
  // the next call), empty when product information has no such text. Safe from any thread; the
  // object is made under the source's lock, which is held for the product-information calls only.
  std::u16string Identifier() EXCLUDES(mutex_);
  // Lets go of the library without calling the object (ProductInfoBinding::Abandon).
  void Abandon() EXCLUDES(mutex_);

 private:
  const std::u16string folder_;
  Mutex mutex_;
  ProductInfoBinding binding_ GUARDED_BY(mutex_);
};

// The source of the library in this module's folder, made on first use and kept until the module
// unloads; then it abandons its object, which the library may have destroyed already.
ProductIdentifierSource& ModuleProductIdentifier();

}  // namespace common
