#pragma once
// "ransomware_recover_client": the suite's ransomware remediation. Tests and scenarios report the
// packs it restored and the encryption keys it restored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/components/component_fake.h"
#include "agent/components/observer_registry_fake.h"
#include "components/ransomware_recover.h"

namespace agent {

// A restored pack; no pack id reaches the product as null.
struct RestoredPack {
  std::optional<std::u16string> packid;
  uint32_t pack_status = 1;
  uint32_t recover_type = 1;
  uint64_t event_id = 0;
};

class RansomwareRecoverFake final : public ComponentFakeOf<rwr::iclient> {
 public:
  explicit RansomwareRecoverFake(Timeline& timeline);
  ~RansomwareRecoverFake() override;

  // The component object and its two interfaces; null for one switched off by SetInterfaceMissing.
  void* QueryInterface(const qv::Guid& iid) override EXCLUDES(mutex_);

  // Deliveries to the registered observers on the calling thread.
  void RaiseRestored(const RestoredPack& pack);
  void RaiseKeyRestored();
  // A careless component: the alerts observers called with a null alert.
  void RaiseNullAlert();

  // A refusal for the product's start (or stop): an interface the component does not answer.
  void SetInterfaceMissing(const qv::Guid& iid, bool missing) EXCLUDES(mutex_);

  size_t alerts_observer_count() const { return alerts_observers_.size(); }
  size_t key_observer_count() const { return key_observers_.size(); }

 private:
  using Alerts = ObserverRegistryFake<rwr::ialerts, rwr::ialerts_observer>;
  using SecureEfsEvents = ObserverRegistryFake<rwr::isecure_efs_events, rwr::isecure_efs_observer>;

  bool Missing(const qv::Guid& iid) const EXCLUDES(mutex_);

  mutable common::Mutex mutex_;
  std::vector<qv::Guid> missing_ GUARDED_BY(mutex_);
  SinkRegistry<rwr::ialerts_observer*> alerts_observers_{*this, u"alerts observer"};
  SinkRegistry<rwr::isecure_efs_observer*> key_observers_{*this, u"secure EFS observer"};
  std::unique_ptr<Alerts> alerts_;
  std::unique_ptr<SecureEfsEvents> secure_efs_;
};

}  // namespace agent
