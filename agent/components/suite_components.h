#pragma once
// The fakes of the suite's components, registered with the agent's component manager under their
// component ids for as long as this object lives.

#include <string>
#include <vector>

#include "agent/components/fyr_components.h"

namespace agent {

class ComponentManager;
class Timeline;

class SuiteComponents {
 public:
  SuiteComponents(ComponentManager& components, Timeline& timeline);
  ~SuiteComponents();
  SuiteComponents(const SuiteComponents&) = delete;
  SuiteComponents& operator=(const SuiteComponents&) = delete;

  FyrStatisticsClient& fyr_statistics() { return fyr_statistics_; }
  FyrAdapterClient& fyr_adapter() { return fyr_adapter_; }
  VShieldCommPeer& vshield_peer() { return vshield_peer_; }

  // Observers the product left registered.
  std::vector<std::u16string> Leaks() const;

 private:
  ComponentManager& components_;
  FyrStatisticsClient fyr_statistics_;
  FyrAdapterClient fyr_adapter_;
  VShieldCommPeer vshield_peer_;
};

}  // namespace agent
