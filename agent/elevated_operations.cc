/*
 * Records registry value saves in memory and in the timeline, and can answer them as failed. Both
 * save entry points funnel into Save, which copies the caller's record into a RegistryWrite,
 * stores it in the bounded history under mutex_, then appends a readable line to the timeline.
 * QueryInterface exposes the registry operations only while registry_available_ holds.
 */
#include "agent/elevated_operations.h"

#include "agent/text.h"
#include "agent/timeline.h"
#include "host/errors.h"

namespace agent {

// Any enumerator outside the three named hives falls through to the placeholder text instead of an
// empty name.
std::u16string_view RegHiveName(RegHive hive) {
  switch (hive) {
    case RegHive::kCurrentUser: return u"HKCU";
    case RegHive::kLocalMachine: return u"HKLM";
    case RegHive::kUsers: return u"HKU";
  }
  return u"hive?";
}

std::vector<RegistryWrite> ElevatedOperations::Writes() const {
  common::MutexLock lock(mutex_);
  return writes_.All();
}

void ElevatedOperations::SetHistoryLimit(size_t writes) {
  common::MutexLock lock(mutex_);
  writes_.SetLimit(writes);
}

void* ElevatedOperations::QueryInterface(const qv::Guid& iid) {
  // The base interface and the plugin interface resolve to the same IServPlugin subobject; the
  // registry interface is withheld while registry_available_ is false, so callers get null.
  if (iid == IQvBaseInterface::iid || iid == IServPlugin::iid) return static_cast<IServPlugin*>(this);
  if (iid == IRegistryOperations::iid && registry_available_) return static_cast<IRegistryOperations*>(this);
  return nullptr;
}

uint32_t ElevatedOperations::Init(IServMain*) { return winerr::kSuccess; }
uint32_t ElevatedOperations::UnInit() { return winerr::kSuccess; }
uint32_t ElevatedOperations::Start() { return winerr::kSuccess; }
uint32_t ElevatedOperations::Stop() { return winerr::kSuccess; }
uint32_t ElevatedOperations::Reserved2() { return winerr::kNotSupported; }

bool ElevatedOperations::SaveRegValue(const RegValueRecord* record) { return Save(record, false); }

bool ElevatedOperations::SaveRegValueAsync(const RegValueRecord* record) { return Save(record, true); }

// A null record is logged as a fault and answers false, and nothing is added to the history.
bool ElevatedOperations::Save(const RegValueRecord* record, bool async) {
  if (record == nullptr) {
    timeline_.Append(TimelineKind::kFault, u"registry operations: save with a null record");
    return false;
  }
  // The string is copied only for string-typed records; other types keep an empty string_value,
  // and dword_value is copied whatever the type.
  RegistryWrite write{record->hive,
                      TextOf(record->key),
                      TextOf(record->value_name),
                      record->type,
                      record->type == RegValueType::kString ? TextOf(record->string_value) : std::u16string(),
                      record->dword_value,
                      async};
  // Read once, so the history entry, the timeline text and the return value agree even if
  // FailSaves flips concurrently.
  const bool ok = !fail_saves_;
  // For an async DWORD save of 7 to key Soft under kLocalMachine this gives HKLM\Soft, the quoted
  // value name, then = 7 (DWORD) (async).
  std::u16string text =
      std::u16string(RegHiveName(write.hive)) + u"\\" + write.key + u" " + Quoted(write.value_name) + u" = " +
      (write.type == RegValueType::kString ? Quoted(write.string_value) : Decimal(write.dword_value) + u" (DWORD)") +
      (async ? u" (async)" : u"") + (ok ? u"" : u": reported as failed");
  {
    // The lock covers only the history; the timeline append happens after it is released.
    common::MutexLock lock(mutex_);
    writes_.Add(std::move(write));
  }
  timeline_.Append(TimelineKind::kRegistryWrite, std::move(text));
  return ok;
}

}  // namespace agent
