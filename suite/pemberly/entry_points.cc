// The library's exported C function: a new, empty document.

#include <new>
#include <type_traits>

#include "document.h"
#include "platform/export.h"

BRENWICK_EXPORT_C pemberly::IXmlDocument* PemberlyCreateXmlDocument() {
  return new (std::nothrow) pemberly::CXmlDocument();
}

// The signature the product calls through.
static_assert(std::is_same_v<decltype(&PemberlyCreateXmlDocument), pemberly::CreateXmlDocumentFn>);
