#include "common/product_identifier.h"

#include "common/module_directory.h"
#include "host/errors.h"

namespace common {

std::u16string ProductIdentifierSource::Identifier() {
  MutexLock lock(mutex_);
  if (!binding_.bound() && binding_.Bind(folder_) != winerr::kSuccess) return kProductIdentifierMissing;
  return binding_.Text(kTextProductIdentifier, kSectionDesktop);
}

void ProductIdentifierSource::Abandon() {
  MutexLock lock(mutex_);
  binding_.Abandon();
}

ProductIdentifierSource& ModuleProductIdentifier() {
  // This module's statics are destroyed after those of libraries it loaded later, at process exit:
  // the product-information library's objects may be gone by then.
  struct AbandonedAtUnload {
    ProductIdentifierSource source{GetModuleDirectory()};
    ~AbandonedAtUnload() { source.Abandon(); }
  };
  static AbandonedAtUnload module;
  return module.source;
}

}  // namespace common
