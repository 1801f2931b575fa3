/*
 * Counts every live client and module info in global atomics, raised in each constructor and
 * lowered in each destructor, for LiveCounts. init reads the table, then stores it with its result
 * under the lock. get_module_info copies a record into a new ModuleInfo that its receiver
 * releases.
 */
#include "comm_client.h"

#include <new>
#include <string_view>

#include "host/errors.h"

namespace sorvick {
namespace {

std::atomic<uint32_t> g_clients{0};
std::atomic<uint32_t> g_module_infos{0};

}  // namespace

SorvickCounts LiveCounts() { return {g_clients.load(), g_module_infos.load()}; }

ModuleInfo::ModuleInfo(ModuleRecord record) : record_(std::move(record)) { g_module_infos.fetch_add(1); }

ModuleInfo::~ModuleInfo() { g_module_infos.fetch_sub(1); }

void* ModuleInfo::QueryInterface(const qv::Guid& iid) {
  if (iid == IQvBaseInterface::iid || iid == product_agent::IModuleInfo::iid) return static_cast<IModuleInfo*>(this);
  return nullptr;
}

void ModuleInfo::add_ref() { references_.fetch_add(1, std::memory_order_relaxed); }

void ModuleInfo::release() {
  // The thread that takes the count from 1 to 0 deletes; acq_rel makes the other threads' earlier
  // uses visible before the deletion.
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

CommClient::CommClient() { g_clients.fetch_add(1); }

CommClient::~CommClient() { g_clients.fetch_sub(1); }

void* CommClient::QueryInterface(const qv::Guid& iid) {
  if (iid == IQvBaseInterface::iid || iid == product_agent::IProductAgentCommClient::iid) {
    return static_cast<IProductAgentCommClient*>(this);
  }
  return nullptr;
}

uint32_t CommClient::init() {
  // The file is read before locking, so other callers do not wait on file access.
  ModuleTable table = ReadModuleTable();
  common::MutexLock lock(mutex_);
  initialised_ = table.init_result == winerr::kSuccess;
  const uint32_t result = table.init_result;
  table_ = std::move(table);
  return result;
}

uint32_t CommClient::get_module_info(const char16_t* module_id, product_agent::IModuleInfo** info) {
  if (info == nullptr) return winerr::kInvalidParameter;
  *info = nullptr;
  if (module_id == nullptr) return winerr::kInvalidParameter;
  common::MutexLock lock(mutex_);
  // A failed or never-run init answers invalid state even when its table lists modules.
  if (!initialised_) return winerr::kInvalidState;
  const auto found = table_.modules.find(std::u16string(module_id));
  if (found == table_.modules.end()) return winerr::kNotFound;
  *info = new (std::nothrow) ModuleInfo(found->second);
  return *info != nullptr ? winerr::kSuccess : winerr::kOutOfMemory;
}

// The login state belongs to a client this stand-in does not serve yet.
uint32_t CommClient::reserved3() { return winerr::kNotSupported; }

}  // namespace sorvick
