#pragma once
// The object "productagentcommclient": answers from the table the agent's file holds (module_table.h)
// when it is initialised. Every object of the library is counted while alive (sorvick_diagnostics.h).

#include <atomic>
#include <cstdint>

#include "common/mutex.h"
#include "components/product_agent_comm.h"
#include "module_table.h"
#include "suite/sorvick/sorvick_diagnostics.h"

namespace sorvick {

// The library's live objects.
SorvickCounts LiveCounts();

class ModuleInfo final : public product_agent::IModuleInfo {
 public:
  // Holds the one reference its receiver gets.
  explicit ModuleInfo(ModuleRecord record);

  void* QueryInterface(const qv::Guid& iid) override;
  void add_ref() override;
  void release() override;
  int32_t get_status() override { return record_.status; }
  const char16_t* get_controller_app_path() override {
    return record_.controller_app_path ? record_.controller_app_path->c_str() : nullptr;
  }

 private:
  ~ModuleInfo();

  std::atomic<uint32_t> references_{1};
  const ModuleRecord record_;
};

class CommClient final : public product_agent::IProductAgentCommClient {
 public:
  CommClient();
  ~CommClient();
  CommClient(const CommClient&) = delete;
  CommClient& operator=(const CommClient&) = delete;

  void* QueryInterface(const qv::Guid& iid) override;
  uint32_t init() override EXCLUDES(mutex_);
  uint32_t get_module_info(const char16_t* module_id, product_agent::IModuleInfo** info) override EXCLUDES(mutex_);
  uint32_t reserved3() override;

 private:
  common::Mutex mutex_;
  bool initialised_ GUARDED_BY(mutex_) = false;
  ModuleTable table_ GUARDED_BY(mutex_);
};

}  // namespace sorvick
