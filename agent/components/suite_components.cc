/*
 * Registers the three fakes with the component manager when constructed and unregisters them in
 * reverse order when destroyed. Leaks gathers every fake's leak lines into one list.
 */
#include "agent/components/suite_components.h"

#include "agent/component_manager.h"

namespace agent {

SuiteComponents::SuiteComponents(ComponentManager& components, Timeline& timeline)
    : components_(components), fyr_statistics_(timeline), fyr_adapter_(timeline), vshield_peer_(timeline) {
  // Each entry pairs an interface id with the fake's pointer cast to that interface type, so the
  // manager holds the pointer the product expects for that id.
  components_.Register(kFyrStatisticsClientName, {{IFyrStatisticsClient::iid, static_cast<IFyrStatisticsClient*>(&fyr_statistics_)}});
  components_.Register(kFyrAdapterClientName, {{IFyrAdapterClient::iid, static_cast<IFyrAdapterClient*>(&fyr_adapter_)}});
  components_.Register(kVShieldCommPeerName, {{IVShieldCommPeer::iid, static_cast<IVShieldCommPeer*>(&vshield_peer_)}});
}

// The destructor body runs before the members are destroyed, so the manager drops each pointer
// while its fake still exists.
SuiteComponents::~SuiteComponents() {
  components_.Unregister(kVShieldCommPeerName);
  components_.Unregister(kFyrAdapterClientName);
  components_.Unregister(kFyrStatisticsClientName);
}

std::vector<std::u16string> SuiteComponents::Leaks() const {
  std::vector<std::u16string> leaks;
  // Lines come in a fixed order: statistics, adapter, then peer.
  for (const auto& list : {fyr_statistics_.Leaks(), fyr_adapter_.Leaks(), vshield_peer_.Leaks()}) {
    leaks.insert(leaks.end(), list.begin(), list.end());
  }
  return leaks;
}

}  // namespace agent
