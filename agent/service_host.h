#pragma once
// The service host (IServMain) the product is initialised with. Either service can be withdrawn to
// exercise the product's failure paths.

#include <atomic>

#include "host/serv_main.h"

namespace agent {

class ComponentManager;
class EventQueue;

class ServiceHost final : public IServMain {
 public:
  ServiceHost(ComponentManager& components, EventQueue& event_queue)
      : components_(components), event_queue_(event_queue) {}

  void SetComponentManagerAvailable(bool available) { components_available_ = available; }
  void SetEventQueueAvailable(bool available) { event_queue_available_ = available; }

  // Answers itself for IQvBaseInterface only.
  void* QueryInterface(const qv::Guid& iid) override;
  IComponentManager* GetComponentManager() override;
  void* Reserved2() override { return nullptr; }
  IEventQueue* GetEventQueue() override;

 private:
  ComponentManager& components_;
  EventQueue& event_queue_;
  std::atomic<bool> components_available_{true};
  std::atomic<bool> event_queue_available_{true};
};

}  // namespace agent
