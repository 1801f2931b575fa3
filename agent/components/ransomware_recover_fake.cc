/*
 * Implements the ransomware remediation fake. The object answers its own client interface and
 * hands out two observer-registry objects, built in the constructor around the fake's two sink
 * registries, so the observers the product registers through those interfaces are the ones the
 * Raise methods call. Each Raise writes its timeline event before any observer runs. A list of
 * switched-off interface ids, guarded by mutex_, lets a test make QueryInterface refuse either
 * sub-interface.
 */
#include "agent/components/ransomware_recover_fake.h"

#include <algorithm>

#include "agent/text.h"

namespace agent {

// alerts_observers_ and key_observers_ are declared before alerts_ and secure_efs_, so both
// registries exist when the wrappers are built with references to them.
RansomwareRecoverFake::RansomwareRecoverFake(Timeline& timeline)
    : ComponentFakeOf(timeline, kRansomwareRecoverClientName),
      alerts_(std::make_unique<Alerts>(static_cast<rwr::iclient&>(*this), alerts_observers_)),
      secure_efs_(std::make_unique<SecureEfsEvents>(static_cast<rwr::iclient&>(*this), key_observers_)) {}

RansomwareRecoverFake::~RansomwareRecoverFake() = default;

void* RansomwareRecoverFake::QueryInterface(const qv::Guid& iid) {
  // The client interface is answered before Missing is consulted, so SetInterfaceMissing can
  // refuse only the two sub-interfaces, never the component object itself.
  if (iid == rwr::iclient::iid) return static_cast<rwr::iclient*>(this);
  if (Missing(iid)) return nullptr;
  if (iid == rwr::ialerts::iid) return static_cast<rwr::ialerts*>(alerts_.get());
  if (iid == rwr::isecure_efs_events::iid) return static_cast<rwr::isecure_efs_events*>(secure_efs_.get());
  return nullptr;
}

void RansomwareRecoverFake::RaiseRestored(const RestoredPack& pack) {
  // A pack without an id is written as (null), matching the null pointer the observers receive.
  RecordEvent(u"pack " + (pack.packid ? Quoted(*pack.packid) : std::u16string(u"(null)")) + u" restored, status " +
              Decimal(pack.pack_status) + u", recover type " + Decimal(pack.recover_type) + u", event " +
              Decimal(static_cast<int64_t>(pack.event_id)));
  // The id pointer points into the caller's `pack`, so it stays valid only while that pack lives;
  // observers get it for the length of this call.
  const rwr::restored_alert alert{pack.packid ? pack.packid->c_str() : nullptr, pack.pack_status, pack.recover_type,
                                  pack.event_id};
  alerts_observers_.ForEach([&](rwr::ialerts_observer* observer) { observer->on_restored(&alert); });
}

void RansomwareRecoverFake::RaiseKeyRestored() {
  RecordEvent(u"encryption key restored");
  key_observers_.ForEach([](rwr::isecure_efs_observer* observer) { observer->on_key_restored(); });
}

void RansomwareRecoverFake::RaiseNullAlert() {
  RecordEvent(u"restored alert without its record");
  alerts_observers_.ForEach([](rwr::ialerts_observer* observer) { observer->on_restored(nullptr); });
}

void RansomwareRecoverFake::SetInterfaceMissing(const qv::Guid& iid, bool missing) {
  common::MutexLock lock(mutex_);
  // Erasing first keeps each id listed at most once, so one call with `missing` false undoes any
  // number of switch-offs.
  std::erase(missing_, iid);
  if (missing) missing_.push_back(iid);
}

bool RansomwareRecoverFake::Missing(const qv::Guid& iid) const {
  common::MutexLock lock(mutex_);
  return std::find(missing_.begin(), missing_.end(), iid) != missing_.end();
}

}  // namespace agent
