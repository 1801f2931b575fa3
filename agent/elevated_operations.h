#pragma once
// The elevated operations client ("ElevatedOperationsClient") and its registry operations: every
// save is recorded (and reported in the timeline); saves can be made to fail, and the registry
// operations interface can be withdrawn.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "agent/history.h"
#include "common/mutex.h"
#include "host/elevated.h"
#include "host/qv_base.h"

namespace agent {

class Timeline;

struct RegistryWrite {
  RegHive hive = RegHive::kCurrentUser;
  std::u16string key;
  std::u16string value_name;
  RegValueType type = RegValueType::kString;
  std::u16string string_value;
  uint32_t dword_value = 0;
  bool async = false;
};

class ElevatedOperations final : public IServPlugin, public IRegistryOperations {
 public:
  explicit ElevatedOperations(Timeline& timeline) : timeline_(timeline) {}
  ElevatedOperations(const ElevatedOperations&) = delete;
  ElevatedOperations& operator=(const ElevatedOperations&) = delete;

  // When false, QueryInterface answers null for IRegistryOperations.
  void SetRegistryOperationsAvailable(bool available) { registry_available_ = available; }
  // When true, saves are recorded but answer false.
  void FailSaves(bool fail) { fail_saves_ = fail; }
  // The writes kept (all, unless a history limit is set), oldest first.
  std::vector<RegistryWrite> Writes() const EXCLUDES(mutex_);
  // Keeps at most the `writes` newest writes.
  void SetHistoryLimit(size_t writes) EXCLUDES(mutex_);

  // IQvBaseInterface (both bases share it)
  void* QueryInterface(const qv::Guid& iid) override;
  // IServPlugin
  uint32_t Init(IServMain* serv_main) override;
  uint32_t UnInit() override;
  uint32_t Start() override;
  uint32_t Stop() override;
  // IRegistryOperations
  bool SaveRegValue(const RegValueRecord* record) override;
  uint32_t Reserved2() override;
  bool SaveRegValueAsync(const RegValueRecord* record) override;

 private:
  bool Save(const RegValueRecord* record, bool async);

  Timeline& timeline_;
  std::atomic<bool> registry_available_{true};
  std::atomic<bool> fail_saves_{false};
  mutable common::Mutex mutex_;
  History<RegistryWrite> writes_ GUARDED_BY(mutex_);
};

std::u16string_view RegHiveName(RegHive hive);

}  // namespace agent
