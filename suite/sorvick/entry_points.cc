// The library's exported C functions: the suite's object entry points for "productagentcommclient",
// and the object counts of sorvick_diagnostics.h.

#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <type_traits>

#include "comm_client.h"
#include "common/mutex.h"
#include "host/errors.h"
#include "host/qv_base.h"
#include "platform/export.h"
#include "suite/sorvick/sorvick_diagnostics.h"

namespace {

using sorvick::CommClient;

bool IsCommClientName(const char16_t* name) {
  return name != nullptr && std::u16string_view(name) == kProductAgentCommClientName;
}

// The clients made and not yet destroyed, so that a pointer that is none of them is refused.
common::Mutex g_mutex;
std::set<CommClient*>& Clients() REQUIRES(g_mutex) {
  static std::set<CommClient*> clients;
  return clients;
}

}  // namespace

BRENWICK_EXPORT_C uint32_t QvCreateObject(const char16_t* name, const qv::Guid* iid, void** out) {
  if (out == nullptr) return winerr::kInvalidParameter;
  *out = nullptr;
  if (name == nullptr || iid == nullptr) return winerr::kInvalidParameter;
  if (!IsCommClientName(name)) return winerr::kNotFound;
  auto client = std::unique_ptr<CommClient>(new (std::nothrow) CommClient());
  if (client == nullptr) return winerr::kOutOfMemory;
  void* answer = client->QueryInterface(*iid);
  if (answer == nullptr) return winerr::kNoInterface;
  common::MutexLock lock(g_mutex);
  Clients().insert(client.release());
  *out = answer;
  return winerr::kSuccess;
}

BRENWICK_EXPORT_C void QvDestroyObject(const char16_t* name, void* object) {
  if (!IsCommClientName(name) || object == nullptr) return;
  common::MutexLock lock(g_mutex);
  auto& clients = Clients();
  for (auto it = clients.begin(); it != clients.end(); ++it) {
    if ((*it)->QueryInterface(IQvBaseInterface::iid) == object) {
      delete *it;
      clients.erase(it);
      return;
    }
  }
}

BRENWICK_EXPORT_C void SorvickObjectCounts(SorvickCounts* counts) {
  if (counts != nullptr) *counts = sorvick::LiveCounts();
}

// The signatures the suite's clients call through.
static_assert(std::is_same_v<decltype(&QvCreateObject), QvCreateObjectFn>);
static_assert(std::is_same_v<decltype(&QvDestroyObject), QvDestroyObjectFn>);
static_assert(std::is_same_v<decltype(&SorvickObjectCounts), SorvickObjectCountsFn>);
