/*
 * Builds one instance of each listed fake, all sharing the same timeline, and registers each with
 * the component manager under its id and interfaces for as long as this object lives. The
 * destructor unregisters them in the same list order. Settle and Leaks walk the same vector in
 * order, so the order in the Make call is the order of settling and of reported leaks. Get, in the
 * header, searches this vector by dynamic type.
 */
#include "agent/components/component_fakes.h"

#include "agent/component_manager.h"
#include "agent/components/events_storage_fake.h"
#include "agent/components/ferrix_fake.h"
#include "agent/components/fyr_adapter_fake.h"
#include "agent/components/fyr_statistics_fake.h"
#include "agent/components/ignis_traffic_fake.h"
#include "agent/components/privacy_protection_fake.h"
#include "agent/components/ransomware_recover_fake.h"
#include "agent/components/vshield_peer_fake.h"
#include "agent/components/wifi_agent_fake.h"

namespace agent {
namespace {

// Expands a comma fold over the pack, which evaluates left to right, so the vector holds the fakes
// in the order the types are written; an empty pack gives an empty vector.
template <class... Fakes>
std::vector<std::unique_ptr<ComponentFake>> Make(Timeline& timeline) {
  std::vector<std::unique_ptr<ComponentFake>> fakes;
  (fakes.push_back(std::make_unique<Fakes>(timeline)), ...);
  return fakes;
}

}  // namespace

ComponentFakes::ComponentFakes(ComponentManager& components, Timeline& timeline)
    : components_(components),
      fakes_(Make<FyrStatisticsFake,      // "FyrStatisticsClient"
                  FyrAdapterFake,         // "FyrAdapterClient"
                  VShieldPeerFake,        // "vshieldcommpeer"
                  EventsStorageFake,      // "EventsStorageClient"
                  PrivacyProtectionFake,  // "privprot.client"
                  FerrixFake,             // "ferrixclient"
                  RansomwareRecoverFake,  // "ransomware_recover_client"
                  WifiAgentFake,          // "qvwfagplg"
                  IgnisTrafficFake        // "ignis.traffic.comm"
                  >(timeline)) {
  // Runs after fakes_ is fully built, since members initialise in declaration order: components_
  // first, then fakes_.
  for (const auto& fake : fakes_) components_.Register(fake->id(), fake->Interfaces());
}

ComponentFakes::~ComponentFakes() {
  // The body runs before fakes_ is destroyed, so every id is removed from the manager while its
  // fake still exists.
  for (const auto& fake : fakes_) components_.Unregister(fake->id());
}

void ComponentFakes::Settle() const {
  for (const auto& fake : fakes_) fake->Settle();
}

std::vector<std::u16string> ComponentFakes::Leaks() const {
  std::vector<std::u16string> leaks;
  for (const auto& fake : fakes_) {
    // Appends each fake's leaks after those of the fakes before it, keeping each fake's own order;
    // with no leaks the result is empty.
    for (std::u16string& leak : fake->Leaks()) leaks.push_back(std::move(leak));
  }
  return leaks;
}

}  // namespace agent
