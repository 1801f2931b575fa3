// The library's exported C functions: the suite's object entry points, QvGetInterface for clients
// that find the library loaded, and the diagnostics of orvane_diagnostics.h.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "bus/msgbus.h"
#include "host/errors.h"
#include "host/qv_base.h"
#include "library.h"
#include "no_throw.h"
#include "platform/export.h"
#include "suite/orvane/orvane_diagnostics.h"

namespace {

using orvane::Library;

// True only for a non-null name equal to the whole zero-terminated string "msgbus", so "msgbus2"
// or "msgbu" are refused.
bool IsMsgBusName(const char16_t* name) { return name != nullptr && std::u16string_view(name) == u"msgbus"; }

}  // namespace

// Answers only the imsgbus id, with the library's one shared BusDirectory; any other id or null
// gives null. Unlike QvCreateObject, it adds no user of the delivery threads.
BRENWICK_EXPORT_C void* QvGetInterface(const qv::Guid* iid) {
  if (iid == nullptr || !(*iid == msgbus::imsgbus::iid)) return nullptr;
  return &Library::Instance().Interface();
}

// The checks run in order: out pointer, then name and iid, then the name, then the interface. *out
// is cleared first, so every later failure leaves it null.
BRENWICK_EXPORT_C uint32_t QvCreateObject(const char16_t* name, const qv::Guid* iid, void** out) {
  if (out == nullptr) return winerr::kInvalidParameter;
  *out = nullptr;
  if (name == nullptr || iid == nullptr) return winerr::kInvalidParameter;
  if (!IsMsgBusName(name)) return winerr::kNotFound;
  if (!(*iid == msgbus::imsgbus::iid) && !(*iid == IQvBaseInterface::iid)) return winerr::kNoInterface;
  // Each object made here is a user of the delivery pool until QvDestroyObject hands the same
  // pointer back.
  orvane::BusDirectory* object = Library::Instance().CreateObject();
  if (object == nullptr) return winerr::kOutOfMemory;
  *out = object->QueryInterface(*iid);
  return winerr::kSuccess;
}

BRENWICK_EXPORT_C void QvDestroyObject(const char16_t* name, void* object) {
  if (!IsMsgBusName(name) || object == nullptr) return;
  // A pointer that is not a live object is ignored, since DestroyObject then returns false.
  Library::Instance().DestroyObject(object);
}

BRENWICK_EXPORT_C void OrvaneMessageCounts(OrvaneCounts* counts) {
  if (counts != nullptr) *counts = Library::Instance().Counts();
}

BRENWICK_EXPORT_C uint32_t OrvaneBusLayout(const char* name, char* buffer, uint32_t size) {
  // Returns the size the layout needs, terminator included, and copies only when the buffer fits
  // it, so a caller can ask with a null buffer first. Example: a 10-character layout returns 11,
  // and a size of 10 copies nothing. A null or unknown name, or a thrown exception, returns 0.
  return orvane::NoThrow<uint32_t>(0, [&]() -> uint32_t {
    const auto json = Library::Instance().LayoutJson(name);
    if (!json) return 0;
    const auto needed = static_cast<uint32_t>(json->size() + 1);
    if (buffer != nullptr && size >= needed) std::memcpy(buffer, json->c_str(), needed);
    return needed;
  });
}

// The signatures the suite's clients call through.
static_assert(std::is_same_v<decltype(&QvGetInterface), QvGetInterfaceFn>);
static_assert(std::is_same_v<decltype(&QvCreateObject), QvCreateObjectFn>);
static_assert(std::is_same_v<decltype(&QvDestroyObject), QvDestroyObjectFn>);
static_assert(std::is_same_v<decltype(&OrvaneMessageCounts), OrvaneMessageCountsFn>);
static_assert(std::is_same_v<decltype(&OrvaneBusLayout), OrvaneBusLayoutFn>);
