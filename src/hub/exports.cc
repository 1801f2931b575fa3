// The module's two exports and the factory of the hub they reach.

#include "common/exception_guard.h"
#include "host/errors.h"
#include "hub/brenwick.h"
#include "hub/factory.h"
#include "hub/ibrenwick.h"
#include "platform/export.h"

namespace {

qv::qvFactory<CBrenwick> g_brenwick_factory(kBrenwickObjectName);

}  // namespace

BRENWICK_EXPORT_C uint32_t QvCreateObject(const char16_t* name, const qv::Guid* iid, void** out) {
  return common::Guarded(u"QvCreateObject", winerr::kOutOfMemory, [&] {
    // The id is copied before use: callers may pass a pointer into memory they reuse.
    qv::Guid copy{};
    const qv::Guid* id = nullptr;
    if (iid != nullptr) {
      copy = *iid;
      id = &copy;
    }
    return qv::qvFactoryBase::Head()->CreateObject(name, id, out);
  });
}

BRENWICK_EXPORT_C void QvDestroyObject(const char16_t* name, void* object) {
  common::Guarded(u"QvDestroyObject", [&] { qv::qvFactoryBase::Head()->DestroyObject(name, object); });
}
