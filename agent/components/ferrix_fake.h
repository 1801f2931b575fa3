#pragma once
// "ferrixclient": the suite's protected-files feature. Tests and scenarios report the attempts it
// blocked; the description of an application's file, which the popup shows, is the host
// environment's (agent::FileVersions).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "agent/components/component_fake.h"
#include "agent/components/observer_registry_fake.h"
#include "components/ferrix.h"

namespace agent {

// One blocked attempt; a missing string reaches the product as null.
struct BlockedAttempt {
  std::optional<std::u16string> application;
  std::optional<std::u16string> accessed;
  bool first = true;
};

class FerrixFake final : public ComponentFakeOf<ferrix::iclient> {
 public:
  explicit FerrixFake(Timeline& timeline);
  ~FerrixFake() override;

  // The component object and its applications interface; the latter null while SetInterfaceMissing.
  void* QueryInterface(const qv::Guid& iid) override EXCLUDES(mutex_);

  // Reports a blocked attempt to the registered observers on the calling thread.
  void RaiseBlockedAttempt(const BlockedAttempt& attempt);

  // A refusal for the product's start (or stop): the component no longer answers its applications
  // interface.
  void SetInterfaceMissing(bool missing) EXCLUDES(mutex_);

  size_t observer_count() const { return observers_.size(); }

 private:
  using Applications = ObserverRegistryFake<ferrix::iapplications, ferrix::iapplications_observer>;

  mutable common::Mutex mutex_;
  bool missing_ GUARDED_BY(mutex_) = false;
  SinkRegistry<ferrix::iapplications_observer*> observers_{*this};
  std::unique_ptr<Applications> applications_;
};

}  // namespace agent
